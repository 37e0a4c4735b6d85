#include "platform/app_registry/linux/desktop_entry_registry.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/app_registry/linux/desktop_entry_index.h"
#include "tests/support/temp_dir.h"

namespace kelvra::platform {
namespace {

namespace fs = std::filesystem;
using kelvra::testing::TempDir;

const fs::path kFixtures = KELVRA_PLATFORM_FIXTURES;

std::vector<fs::path> fixtureDirs() {
  return {kFixtures / "user/applications", kFixtures / "system/applications", kFixtures / "missing/applications"};
}

TEST(DesktopEntryIndex, IndexesApplicationsWithXdgPrecedence) {
  const auto index = DesktopEntryIndex::build(fixtureDirs(), {});

  const auto* nautilus = index.find("org.gnome.Nautilus");
  ASSERT_NE(nautilus, nullptr);
  EXPECT_EQ(nautilus->name, "Files");
  EXPECT_EQ(nautilus->iconName, "org.gnome.Nautilus");
  EXPECT_EQ(nautilus->categories, (std::vector<std::string>{"GNOME", "GTK", "Utility", "Core", "FileManager"}));
  EXPECT_EQ(nautilus->executable, "nautilus");

  // The user's copy shadows the system one.
  const auto* firefox = index.find("firefox-esr");
  ASSERT_NE(firefox, nullptr);
  EXPECT_EQ(firefox->name, "Firefox (my launcher)");

  // A subfolder adds its name with a dash; env prefixes are skipped.
  const auto* kate = index.find("kde4-kate");
  ASSERT_NE(kate, nullptr);
  EXPECT_EQ(kate->executable, "kate");

  // Hidden=true in the user folder deletes the system entry; links and
  // malformed files are no applications.
  EXPECT_EQ(index.find("stale-tool"), nullptr);
  EXPECT_EQ(index.find("website"), nullptr);
  EXPECT_EQ(index.find("broken"), nullptr);
  EXPECT_EQ(index.size(), 5u);

  const auto* notes = index.find("org.example.Notes");
  ASSERT_NE(notes, nullptr);
  EXPECT_EQ(notes->name, "Notes and Ideas");
  EXPECT_EQ(notes->categories, (std::vector<std::string>{"Office;Extra", "Utility"}));

  EXPECT_EQ(index.idForStartupWmClass("Firefox-esr"), "firefox-esr");
  EXPECT_EQ(index.idForStartupWmClass("Code"), "code");
  EXPECT_EQ(index.idForExecutable("code"), "code") << "a quoted path with a blank is one word";
  EXPECT_EQ(index.idForExecutable("notes-app"), "org.example.Notes");
}

// The data folders decide which entries exist: a private list reaches no
// system-wide export, a session's list does.
TEST(DesktopEntryIndex, DefaultFoldersFollowTheDataFolderList) {
  const fs::path flatpak = "/var/lib/flatpak/exports/share/applications";
  const struct {
    const char* dataDirs;
    std::vector<fs::path> system;
    bool exports;
  } cases[] = {
      {nullptr, {"/usr/local/share/applications", "/usr/share/applications"}, true},
      {"/usr/share/:/opt/extra", {"/usr/share/applications", "/opt/extra/applications"}, true},
      {"/tmp/world/share:relative", {"/tmp/world/share/applications"}, false},
  };
  kelvra::testing::ScopedEnv home("HOME", "/home/someone");
  kelvra::testing::ScopedEnv data("XDG_DATA_HOME", "/home/someone/data");
  for (const auto& c : cases) {
    kelvra::testing::ScopedEnv dirs("XDG_DATA_DIRS", c.dataDirs);
    const auto folders = defaultApplicationDirectories();
    std::vector<fs::path> expected = {"/home/someone/data/applications"};
    expected.insert(expected.end(), c.system.begin(), c.system.end());
    expected.push_back("/home/someone/.local/share/flatpak/exports/share/applications");
    if (c.exports) {
      expected.push_back(flatpak);
      expected.push_back("/var/lib/snapd/desktop/applications");
    }
    EXPECT_EQ(folders, expected) << (c.dataDirs ? c.dataDirs : "(unset)");
  }
}

TEST(DesktopEntryIndex, PicksTheLocalizedName) {
  const auto index = DesktopEntryIndex::build(fixtureDirs(), localeVariantsOf("de_AT.UTF-8"));
  EXPECT_EQ(index.find("org.gnome.Nautilus")->name, "Dateien");
  EXPECT_EQ(index.find("code")->name, "Visual Editor");

  EXPECT_EQ(localeVariantsOf("sr_RS.UTF-8@latin"),
            (std::vector<std::string>{"sr_RS@latin", "sr_RS", "sr@latin", "sr"}));
  EXPECT_TRUE(localeVariantsOf("C.UTF-8").empty());
}

TEST(DesktopEntryIndex, ExecLines) {
  const std::pair<const char*, const char*> cases[] = {
      {"nautilus --new-window %U", "nautilus"},
      {"/usr/bin/gimp-2.10 %U", "gimp-2.10"},
      {"\"/opt/My App/run\" --flag", "run"},
      {"env GDK_BACKEND=x11 /usr/bin/app", "app"},
      {"", ""},
      {"env A=1", ""},
  };
  for (const auto& [line, program] : cases) EXPECT_EQ(executableOfExecLine(line), program) << line;
}

TEST(DesktopEntryRegistry, AnswersAndRefreshesWhenAFolderChanges) {
  TempDir dir;
  const auto apps = dir / "applications";
  fs::create_directories(apps);
  fs::copy_file(kFixtures / "system/applications/code.desktop", apps / "code.desktop");

  DesktopEntryRegistry registry({apps});
  EXPECT_TRUE(registry.isKnownApplicationId("code"));
  EXPECT_FALSE(registry.isKnownApplicationId("org.gnome.Nautilus"));
  EXPECT_FALSE(registry.isKnownApplicationId("../code"));
  EXPECT_EQ(registry.entry("code")->categories, (std::vector<std::string>{"TextEditor", "Development", "IDE"}));

  QSignalSpy refreshed(&registry, &DesktopEntryRegistry::refreshed);
  fs::copy_file(kFixtures / "system/applications/org.gnome.Nautilus.desktop", apps / "org.gnome.Nautilus.desktop");
  ASSERT_TRUE(refreshed.wait(5000));
  EXPECT_TRUE(registry.isKnownApplicationId("org.gnome.Nautilus"));

  fs::remove(apps / "code.desktop");
  ASSERT_TRUE(refreshed.wait(5000));
  EXPECT_FALSE(registry.isKnownApplicationId("code"));
  EXPECT_EQ(registry.allEntries().size(), 1u);
}

}  // namespace
}  // namespace kelvra::platform
