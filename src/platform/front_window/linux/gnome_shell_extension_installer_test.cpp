#include "platform/front_window/linux/gnome_shell_extension_installer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/testing/fake_gnome_shell.h"
#include "tests/support/event_waits.h"

namespace kelvra::platform {
namespace {

using kelvra::testing::waitUntil;
using testing::FakeGnomeShell;

ShellExtensionState queryState(GnomeShellExtensionInstaller& installer) {
  std::optional<ShellExtensionState> answer;
  installer.queryState([&](ShellExtensionState state) { answer = state; });
  EXPECT_TRUE(waitUntil([&] { return answer.has_value(); }));
  return answer.value_or(ShellExtensionState::shellNotRunning);
}

TEST(GnomeShellExtensionInstaller, TheBuiltInExtensionListsEachReleaseFrom43To51) {
  for (int release = 43; release <= 51; ++release) {
    EXPECT_TRUE(GnomeShellExtensionInstaller::builtInSupports(release)) << release;
  }
  EXPECT_FALSE(GnomeShellExtensionInstaller::builtInSupports(42));
  EXPECT_FALSE(GnomeShellExtensionInstaller::builtInSupports(52));
}

TEST(GnomeShellExtensionInstaller, TellsHowTheExtensionStands) {
  std::filesystem::remove_all(GnomeShellExtensionInstaller::installFolder());
  GnomeShellExtensionInstaller installer(QDBusConnection::sessionBus());
  EXPECT_EQ(queryState(installer), ShellExtensionState::shellNotRunning);

  struct Case {
    const char* name;
    const char* shellVersion;
    std::optional<int> state;  // none: unknown to the shell
    bool filesInstalled;
    ShellExtensionState expected;
  };
  const Case cases[] = {
      {"nothing anywhere", "43.9", std::nullopt, false, ShellExtensionState::notInstalled},
      {"files the shell has not read yet", "43.9", std::nullopt, true,
       ShellExtensionState::needsLogin},
      {"switched off", "43.9", 2, true, ShellExtensionState::disabled},
      {"running", "48.1", 1, true, ShellExtensionState::enabled},
      {"broken", "48.1", 3, true, ShellExtensionState::failed},
      // Files of another style or an older list: installing again helps.
      {"old files", "47.2", 4, true, ShellExtensionState::outdated},
      // Newer than every release we list: installing again would change
      // nothing, so it is not offered.
      {"a shell newer than the extension", "52.0", 4, true, ShellExtensionState::shellTooNew},
  };
  int index = 0;
  for (const auto& c : cases) {
    std::filesystem::remove_all(GnomeShellExtensionInstaller::installFolder());
    if (c.filesInstalled) {
      ASSERT_EQ(GnomeShellExtensionInstaller::writeFiles(48), "");
    }
    FakeGnomeShell shell(QStringLiteral("fake-installer-shell-%1").arg(++index),
                         QString::fromLatin1(c.shellVersion));
    shell.setExtensionState(c.state);
    EXPECT_EQ(queryState(installer), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace kelvra::platform
