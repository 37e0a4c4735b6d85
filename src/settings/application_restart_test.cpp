#include "settings/application_restart.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/temp_dir.h"

namespace kelvra::settings {
namespace {

namespace fs = std::filesystem;
using kelvra::testing::readFile;
using kelvra::testing::TempDir;
using kelvra::testing::writeFile;

TEST(ApplicationRestartTest, ReexecutesTheRecordedBinaryWithItsArguments) {
  TempDir temp;
  const fs::path folder = temp / "it's a folder";
  const fs::path stub = folder / "Kel vra";
  const fs::path marker = temp / "marker";
  fs::create_directories(folder);
  writeFile(stub,
            "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > "
            "\"$KELVRA_RESTART_MARKER\"\n");
  fs::permissions(stub, fs::perms::owner_all);
  setenv("KELVRA_RESTART_MARKER", marker.c_str(), 1);

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ApplicationRestart restart;
    restart.recordLaunch({stub.string(), {"Kelvra", "--demo", "two words", "it's", ""}});
    if (!restart.request().empty()) _exit(3);
    const auto command = restart.takeRequest();
    if (!command) _exit(4);
    executeLaunchCommand(*command);
    _exit(5);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(readFile(marker), "[--demo]\n[two words]\n[it's]\n[]\n");
  unsetenv("KELVRA_RESTART_MARKER");
}

TEST(ApplicationRestartTest, RefusesAPathThatCannotRun) {
  TempDir temp;
  const fs::path plain = temp / "Kelvra";
  writeFile(plain, "not a program");
  fs::permissions(plain, fs::perms::owner_read | fs::perms::owner_write);

  ApplicationRestart restart;
  EXPECT_EQ(restart.request(), "kelvra could not be restarted: the program cannot be run.");
  restart.recordLaunch({plain.string(), {"Kelvra"}});
  EXPECT_EQ(restart.request(),
            "kelvra could not be restarted: " + plain.string() + " cannot be run.");
  EXPECT_FALSE(restart.isRequested());
  EXPECT_EQ(restart.takeRequest(), std::nullopt);
  restart.recordLaunch({(temp / "gone").string(), {"Kelvra"}});
  EXPECT_NE(restart.request(), "");

  // An exec that fails returns its errno and the process carries on.
  EXPECT_NE(executeLaunchCommand({plain.string(), {"Kelvra"}}), 0);
}

}  // namespace
}  // namespace kelvra::settings
