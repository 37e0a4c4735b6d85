#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/preference_types.h"
#include "settings/cli_integration_service.h"

namespace kelvra::settings {

// "2 of 3 installed browsers enabled for tracking" ("browser" when exactly
// one is installed). Browsers installed without a profile yet count as
// installed, as their cards show them, and the line says why they are not
// tracked: "0 of 2 installed browsers enabled for tracking; 2 have no
// profile yet".
std::string browserCountsLine(int enabledCount, int installedCount, int withoutProfileCount = 0);
// "2 enabled".
std::string browserStatusValue(int enabledCount);
// A browser card's status: "Tracking enabled" or "Tracking disabled" when
// its history is read, "No profile yet" when the browser is installed but
// has never kept a history, else "Not installed".
std::string browserCardStatus(bool hasHistory, bool isEnabled, bool isInstalledProgram);

// The Data Refresh pane's cards, in the interval's order.
struct RefreshCadence {
  DataSourceRefreshInterval interval;
  std::string_view symbol;
  std::string_view description;
};
const std::vector<RefreshCadence>& refreshCadences();
// "5 min" for the stored text; anything that is no raw value reads "5 min".
std::string refreshCadenceTitle(const std::optional<std::string>& stored);

// The command-line access pane.
std::string cliStatusText(const CLIInstallStatus& status);
std::string_view cliStatusSymbol(CLIInstallState state);
// A theme role: "positive", "warning" or "danger".
std::string_view cliStatusTint(CLIInstallState state);
// The status card's and the Integrations card's CLI row.
std::string_view cliStatusCardDetail(CLIInstallState state);
std::string_view cliStatusCardValue(CLIInstallState state);

// The three example commands, one per line.
std::string_view tryItCommands();

// The line that puts ~/.local/bin on PATH for a login shell (its path or
// name: bash, zsh and fish have their own; any other appends to ~/.profile,
// which takes effect at the next login). Shown and copied, never run.
struct ShellPathSnippet {
  std::string command;
  bool needsNewLogin = false;
};
ShellPathSnippet shellPathSnippet(std::string_view loginShell);

// The prompt that hands the skills folder to a coding agent.
std::string agentSkillsPrompt(const std::filesystem::path& skillsFolder);

// `path` with the home folder written "~" ("~/.local/share/kelvra").
std::string abbreviatedPath(const std::filesystem::path& path, const std::filesystem::path& home);

}  // namespace kelvra::settings
