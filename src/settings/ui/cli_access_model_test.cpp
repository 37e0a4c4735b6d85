#include "settings/ui/cli_access_model.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "settings/ui/settings_ui_test_support.h"
#include "tests/support/temp_dir.h"

namespace kelvra::settings {
namespace {

namespace fs = std::filesystem;
using kelvra::testing::TempDir;
using kelvra::testing::writeFile;
using testing::TestWorld;

struct CliWorld {
  TempDir temp;
  fs::path home = temp / "home";
  fs::path resources = temp / "lib" / "kelvra";
  std::string path = "/usr/bin";
  std::vector<std::function<void()>> pending;  // the manual timer

  CliWorld() {
    fs::create_directories(home);
    fs::create_directories(resources / "skills");
    writeFile(resources / "kelvra", "#!/bin/sh\n");
    fs::permissions(resources / "kelvra", fs::perms::owner_all);
  }

  CLIAccessModel::Dependencies dependencies() {
    CLIAccessModel::Dependencies dependencies;
    dependencies.locations = [this] {
      return CLIIntegrationService::Locations{resources, home, path, temp.path()};
    };
    dependencies.loginShell = [] { return std::string("/usr/bin/fish"); };
    dependencies.later = [this](std::chrono::milliseconds delay, std::function<void()> job) {
      EXPECT_EQ(delay.count(), 1500);
      pending.push_back(std::move(job));
    };
    return dependencies;
  }
};

TEST(CLIAccessModelTest, ButtonsFollowTheStatus) {
  TestWorld world;
  CliWorld cli;
  CLIAccessModel model(cli.dependencies());
  model.setContext(world.context.get());
  model.refresh();
  EXPECT_EQ(model.status(), QStringLiteral("notInstalled"));
  EXPECT_EQ(model.statusText(), QStringLiteral("Not installed · will create ~/.local/bin/kelvra"));
  EXPECT_EQ(model.statusTint(), QStringLiteral("warning"));
  EXPECT_EQ(model.installTitle(), QStringLiteral("Install"));
  EXPECT_TRUE(model.installEnabled());
  EXPECT_FALSE(model.uninstallVisible());
  EXPECT_FALSE(model.installDirectoryOnPath());
  EXPECT_EQ(model.shellLine(), QStringLiteral("fish_add_path ~/.local/bin"));

  model.install();
  const QString link = QString::fromStdString((cli.home / ".local" / "bin" / "kelvra").string());
  EXPECT_EQ(model.statusMessage(), QStringLiteral("Installed at ") + link);
  EXPECT_EQ(model.status(), QStringLiteral("installed"));
  EXPECT_EQ(model.installTitle(), QStringLiteral("Repair"));
  EXPECT_TRUE(model.uninstallVisible());
  EXPECT_EQ(model.statusCardValue(), QStringLiteral("Available"));

  // The tool gone: nothing to install, but our link can still go.
  fs::remove(cli.resources / "kelvra");
  model.refresh();
  EXPECT_EQ(model.status(), QStringLiteral("missingBinary"));
  EXPECT_FALSE(model.installEnabled());
  EXPECT_TRUE(model.uninstallVisible());
  model.uninstall();
  EXPECT_EQ(model.statusMessage(), QStringLiteral("Removed kelvra from ~/.local/bin."));
  EXPECT_FALSE(model.uninstallVisible());

  // A conflict keeps Install enabled; pressing it reports and touches nothing.
  writeFile(cli.resources / "kelvra", "#!/bin/sh\n");
  fs::permissions(cli.resources / "kelvra", fs::perms::owner_all);
  writeFile(cli.home / ".local" / "bin" / "kelvra", "mine");
  model.refresh();
  EXPECT_EQ(model.status(), QStringLiteral("conflict"));
  EXPECT_EQ(model.statusTint(), QStringLiteral("danger"));
  EXPECT_TRUE(model.installEnabled());
  EXPECT_FALSE(model.uninstallVisible());
  model.install();
  EXPECT_EQ(model.statusMessage(),
            QStringLiteral("A different file already exists at ") + link +
                QStringLiteral(". Remove it or choose a different install location."));
  EXPECT_EQ(kelvra::testing::readFile(cli.home / ".local" / "bin" / "kelvra"), "mine");

  cli.path = "/usr/bin:~/.local/bin";
  model.refresh();
  EXPECT_TRUE(model.installDirectoryOnPath());
}

TEST(CLIAccessModelTest, CopiedFlagsDropAfterTheirOwnDelay) {
  TestWorld world;
  CliWorld cli;
  CLIAccessModel model(cli.dependencies());
  model.setContext(world.context.get());
  model.refresh();
  ASSERT_EQ(model.skillsDirectory().toStdString(), (cli.resources / "skills").string());

  model.copySkillsPath();
  model.copySkillsPath();  // a second copy does not extend the first
  model.copyShellLine();
  EXPECT_TRUE(model.skillsPathCopied());
  EXPECT_TRUE(model.pathSnippetCopied());
  EXPECT_FALSE(model.skillsPromptCopied());
  EXPECT_EQ(world.clipboard->copies.back(), QStringLiteral("fish_add_path ~/.local/bin"));
  ASSERT_EQ(cli.pending.size(), 3u);
  cli.pending[0]();
  EXPECT_FALSE(model.skillsPathCopied());
  EXPECT_TRUE(model.pathSnippetCopied());
  cli.pending[2]();
  EXPECT_FALSE(model.pathSnippetCopied());

  model.copySkillsPrompt();
  EXPECT_TRUE(
      world.clipboard->copies.back().contains(model.skillsDirectory() + QStringLiteral("\n\n")));
  model.revealSkillsFolder();
  ASSERT_EQ(world.revealer->requests.size(), 1u);
  EXPECT_EQ(world.revealer->requests[0], QStringList{model.skillsDirectory()});

  // Without a skills folder nothing is copied or revealed.
  fs::remove_all(cli.resources / "skills");
  model.refresh();
  const auto copies = world.clipboard->copies.size();
  model.copySkillsPath();
  model.revealSkillsFolder();
  EXPECT_EQ(world.clipboard->copies.size(), copies);
  EXPECT_EQ(world.revealer->requests.size(), 1u);
  EXPECT_TRUE(model.agentPrompt().isEmpty());
}

}  // namespace
}  // namespace kelvra::settings
