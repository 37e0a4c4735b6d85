#include "settings/cli_integration_service.h"

#include <gtest/gtest.h>

#include <functional>

#include "base/file_error.h"
#include "tests/support/temp_dir.h"

namespace kelvra::settings {
namespace {

namespace fs = std::filesystem;
using kelvra::testing::readFile;
using kelvra::testing::TempDir;
using kelvra::testing::writeFile;

// A home and an installation with its tool and skills folder.
struct World {
  TempDir temp;
  fs::path home = temp / "home";
  fs::path resources = temp / "install" / "lib" / "kelvra";
  fs::path tool = resources / "kelvra";
  fs::path link = home / ".local" / "bin" / "kelvra";

  World() {
    fs::create_directories(home);
    fs::create_directories(resources / "skills");
    writeFile(tool, "#!/bin/sh\n");
    fs::permissions(tool, fs::perms::owner_all);
  }

  CLIIntegrationService service(std::string searchPath = {}) const {
    return CLIIntegrationService({resources, home, std::move(searchPath), temp.path()});
  }
  void makeBinFolder() const { fs::create_directories(link.parent_path()); }
};

CLIInstallStatus installed() {
  return {CLIInstallState::installed, {}};
}
CLIInstallStatus notInstalled() {
  return {CLIInstallState::notInstalled, {}};
}
CLIInstallStatus missing() {
  return {CLIInstallState::missingBinary, {}};
}

TEST(CLIIntegrationServiceTest, StatusOfWhatLiesAtTheLinkPath) {
  struct Case {
    const char* name;
    std::function<void(const World&)> arrange;
    std::function<CLIInstallStatus(const World&)> expected;
  };
  const Case cases[] = {
      {"nothing", [](const World&) {}, [](const World&) { return notInstalled(); }},
      {"own absolute link",
       [](const World& w) {
         w.makeBinFolder();
         fs::create_symlink(w.tool, w.link);
       },
       [](const World&) { return installed(); }},
      {"own relative link",
       [](const World& w) {
         w.makeBinFolder();
         fs::create_symlink("../../../install/lib/kelvra/./kelvra", w.link);
       },
       [](const World&) { return installed(); }},
      {"the same file through another path",
       [](const World& w) {
         w.makeBinFolder();
         fs::create_directory_symlink(w.resources, w.temp / "alias");
         fs::create_symlink(w.temp / "alias" / "kelvra", w.link);
       },
       [](const World&) { return installed(); }},
      {"another copy of the tool",
       [](const World& w) {
         w.makeBinFolder();
         fs::create_directories(w.temp / "other");
         writeFile(w.temp / "other" / "kelvra", "#!/bin/sh\n");
         fs::create_symlink(w.temp / "other" / "kelvra", w.link);
       },
       [](const World& w) { return CLIInstallStatus::conflict(w.link.string()); }},
      {"a regular file",
       [](const World& w) {
         w.makeBinFolder();
         writeFile(w.link, "mine");
       },
       [](const World& w) { return CLIInstallStatus::conflict(w.link.string()); }},
      {"a folder", [](const World& w) { fs::create_directories(w.link); },
       [](const World& w) { return CLIInstallStatus::conflict(w.link.string()); }},
      {"a dangling foreign link",
       [](const World& w) {
         w.makeBinFolder();
         fs::create_symlink(w.temp / "gone" / "kelvra", w.link);
       },
       [](const World& w) { return CLIInstallStatus::conflict(w.link.string()); }},
      {"our link with the tool missing",
       [](const World& w) {
         w.makeBinFolder();
         fs::create_symlink(w.tool, w.link);
         fs::remove(w.tool);
       },
       [](const World&) { return missing(); }},
      {"a tool that may not be executed",
       [](const World& w) {
         fs::permissions(w.tool, fs::perms::owner_read | fs::perms::owner_write);
       },
       [](const World&) { return missing(); }},
  };
  for (const auto& c : cases) {
    World world;
    c.arrange(world);
    EXPECT_EQ(world.service().status(), c.expected(world)) << c.name;
  }

  // Without a resources folder nothing can be ours.
  World world;
  EXPECT_EQ(CLIIntegrationService({std::nullopt, world.home, {}, {}}).status(), missing());
}

TEST(CLIIntegrationServiceTest, InstallCreatesTheFolderAndRepairIsIdempotent) {
  World world;
  const auto service = world.service();
  ASSERT_FALSE(fs::exists(world.home / ".local"));
  service.install();
  EXPECT_TRUE(fs::is_symlink(world.link));
  EXPECT_EQ(fs::read_symlink(world.link), world.tool);
  EXPECT_EQ(service.status(), installed());

  // Repair: the same link again, and no temporary link left behind.
  service.install();
  EXPECT_EQ(fs::read_symlink(world.link), world.tool);
  EXPECT_EQ(
      std::distance(fs::directory_iterator(world.link.parent_path()), fs::directory_iterator()), 1);

  // A relative own link is replaced by the absolute one.
  fs::remove(world.link);
  fs::create_symlink("../../../install/lib/kelvra/kelvra", world.link);
  service.install();
  EXPECT_EQ(fs::read_symlink(world.link), world.tool);
}

TEST(CLIIntegrationServiceTest, InstallRefusesWhatIsNotOurs) {
  {
    // ~/.local/bin is a file: the file system's own error.
    World world;
    fs::create_directories(world.home / ".local");
    writeFile(world.home / ".local" / "bin", "not a folder");
    try {
      world.service().install();
      FAIL() << "install succeeded";
    } catch (const FileError& error) {
      EXPECT_EQ(error.path(), world.home / ".local" / "bin");
      EXPECT_NE(std::string(error.what()).find(world.home.string()), std::string::npos);
    }
    EXPECT_EQ(readFile(world.home / ".local" / "bin"), "not a folder");
  }
  {
    // A file of the user's at the link path stays byte for byte.
    World world;
    world.makeBinFolder();
    writeFile(world.link, "user's own script\n");
    try {
      world.service().install();
      FAIL() << "install succeeded";
    } catch (const CLIInstallError& error) {
      EXPECT_EQ(error.kind(), CLIInstallError::Kind::conflict);
      EXPECT_EQ(std::string(error.what()),
                "A different file already exists at " + world.link.string() +
                    ". Remove it or choose a different install location.");
    }
    EXPECT_EQ(readFile(world.link), "user's own script\n");
    EXPECT_FALSE(fs::is_symlink(world.link));
  }
  {
    // A dangling link of someone else's is left as it is.
    World world;
    world.makeBinFolder();
    fs::create_symlink("/nowhere/kelvra", world.link);
    EXPECT_THROW(world.service().install(), CLIInstallError);
    EXPECT_EQ(fs::read_symlink(world.link), "/nowhere/kelvra");
  }
  {
    World world;
    fs::remove(world.tool);
    try {
      world.service().install();
      FAIL() << "install succeeded";
    } catch (const CLIInstallError& error) {
      EXPECT_EQ(error.kind(), CLIInstallError::Kind::missingBinary);
      EXPECT_STREQ(error.what(),
                   "The bundled kelvra binary was not found. Rebuild or reinstall kelvra.");
    }
    EXPECT_FALSE(fs::exists(world.home / ".local"));
  }
}

TEST(CLIIntegrationServiceTest, UninstallRemovesOnlyOurLink) {
  World world;
  const auto service = world.service();
  service.uninstall();  // nothing there: fine
  service.install();
  service.uninstall();
  EXPECT_FALSE(fs::is_symlink(world.link));
  EXPECT_TRUE(fs::is_directory(world.link.parent_path()));  // the folder stays

  // Our link outlives the tool: still ours to remove.
  service.install();
  fs::remove(world.tool);
  EXPECT_EQ(service.inspectInstallLink(), LinkInspection::ownLink);
  service.uninstall();
  EXPECT_FALSE(fs::is_symlink(world.link));

  writeFile(world.link, "foreign");
  EXPECT_THROW(service.uninstall(), CLIInstallError);
  EXPECT_EQ(readFile(world.link), "foreign");
}

TEST(CLIIntegrationServiceTest, InstallDirectoryOnPath) {
  World world;
  const std::string bin = (world.home / ".local" / "bin").string();
  struct Case {
    std::string path;
    bool onPath;
  };
  const Case cases[] = {
      {"~/.local/bin", true},
      {"/usr/bin:" + bin + "/", true},
      {"/usr/bin::" + bin + "//", true},
      {world.home.string() + "/./.local/../.local/bin", true},
      {"$HOME/.local/bin", false},
      {"", false},
      {"/usr/bin:/bin", false},
      {"home/.local/bin", true},  // relative to the working directory (the temp folder)
      {".local/bin", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(world.service(c.path).isInstallDirectoryOnPath(), c.onPath) << c.path;
}

TEST(CLIIntegrationServiceTest, ResourcesFolderBesideTheBinary) {
  TempDir temp;
  fs::create_directories(temp / "bin");
  EXPECT_EQ(resolveResourcesFolder(temp / "bin"), std::nullopt);
  fs::create_directories(temp / "cli");
  EXPECT_EQ(resolveResourcesFolder(temp / "bin"), temp / "cli");
  fs::create_directories(temp / "lib" / "kelvra");
  EXPECT_EQ(resolveResourcesFolder(temp / "bin"), temp / "lib" / "kelvra");
}

}  // namespace
}  // namespace kelvra::settings
