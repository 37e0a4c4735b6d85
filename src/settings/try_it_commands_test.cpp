#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "cli/cli_test_support.h"
#include "settings/settings_texts.h"

namespace kelvra::settings {
namespace {

// Each "TRY IT" line, pasted into a shell as shown (with `kelvra` standing
// for the built tool), answers on the fixture data.
TEST(TryItCommandsTest, EachExampleRunsOnTheFixtures) {
  cli::testing::FixtureWorld world;
  std::istringstream lines{std::string(tryItCommands())};
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    ASSERT_EQ(line.rfind("kelvra ", 0), 0u) << line;
    const std::string command = "KELVRA_DATA_DIR='" + world.dataDir().string() +
                                "' '" KELVRA_CLI_EXECUTABLE "'" + line.substr(6) +
                                " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << line;
    EXPECT_EQ(WEXITSTATUS(status), 0) << line;
  }
  EXPECT_EQ(count, 3);
}

}  // namespace
}  // namespace kelvra::settings
