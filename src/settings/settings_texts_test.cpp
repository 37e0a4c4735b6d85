#include "settings/settings_texts.h"

#include <gtest/gtest.h>

namespace kelvra::settings {
namespace {

TEST(SettingsTextsTest, CountsAndCadences) {
  EXPECT_EQ(browserCountsLine(0, 0), "0 of 0 installed browsers enabled for tracking");
  EXPECT_EQ(browserCountsLine(1, 1), "1 of 1 installed browser enabled for tracking");
  EXPECT_EQ(browserCountsLine(0, 1), "0 of 1 installed browser enabled for tracking");
  EXPECT_EQ(browserCountsLine(1, 2), "1 of 2 installed browsers enabled for tracking");
  EXPECT_EQ(browserCountsLine(0, 0, 2), "0 of 2 installed browsers enabled for tracking; 2 have no profile yet");
  EXPECT_EQ(browserCountsLine(1, 1, 1), "1 of 2 installed browsers enabled for tracking; 1 has no profile yet");
  EXPECT_EQ(browserStatusValue(3), "3 enabled");

  EXPECT_EQ(refreshCadenceTitle(std::nullopt), "5 min");
  EXPECT_EQ(refreshCadenceTitle("2m"), "5 min");
  EXPECT_EQ(refreshCadenceTitle("30s"), "30 sec");
  EXPECT_EQ(refreshCadences().size(), allDataSourceRefreshIntervals().size());
  for (size_t i = 0; i < refreshCadences().size(); ++i) {
    EXPECT_EQ(refreshCadences()[i].interval, allDataSourceRefreshIntervals()[i]);
  }
}

TEST(SettingsTextsTest, ShellLineFollowsTheLoginShell) {
  EXPECT_EQ(shellPathSnippet("/bin/zsh").command,
            "echo 'export PATH=\"$HOME/.local/bin:$PATH\"' >> ~/.zshrc && source ~/.zshrc");
  EXPECT_EQ(shellPathSnippet("/usr/bin/bash").command,
            "echo 'export PATH=\"$HOME/.local/bin:$PATH\"' >> ~/.bashrc && source ~/.bashrc");
  EXPECT_EQ(shellPathSnippet("/usr/bin/fish").command, "fish_add_path ~/.local/bin");
  EXPECT_FALSE(shellPathSnippet("fish").needsNewLogin);
  for (const char* other : {"/bin/dash", "/bin/sh", ""}) {
    const auto snippet = shellPathSnippet(other);
    EXPECT_EQ(snippet.command, "echo 'export PATH=\"$HOME/.local/bin:$PATH\"' >> ~/.profile")
        << other;
    EXPECT_TRUE(snippet.needsNewLogin) << other;
  }
}

TEST(SettingsTextsTest, CliTextsAndPaths) {
  EXPECT_EQ(cliStatusText(CLIInstallStatus::conflict("/home/a/.local/bin/kelvra")),
            "Conflict at /home/a/.local/bin/kelvra");
  EXPECT_EQ(cliStatusCardValue(CLIInstallState::conflict), "Conflict");
  EXPECT_EQ(cliStatusTint(CLIInstallState::missingBinary), "danger");

  const std::string prompt = agentSkillsPrompt("/opt/a very long/path/skills");
  EXPECT_NE(prompt.find("\nThe bundled skills folder is:\n/opt/a very long/path/skills\n\n"),
            std::string::npos);
  EXPECT_NE(prompt.back(), '\n');

  EXPECT_EQ(abbreviatedPath("/home/a/.local/share/kelvra/web-history.db", "/home/a/"),
            "~/.local/share/kelvra/web-history.db");
  EXPECT_EQ(abbreviatedPath("/home/ab/x", "/home/a"), "/home/ab/x");
  EXPECT_EQ(abbreviatedPath("/srv/data", "/home/a"), "/srv/data");
}

}  // namespace
}  // namespace kelvra::settings
