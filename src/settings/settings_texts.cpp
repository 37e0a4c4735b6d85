#include "settings/settings_texts.h"

namespace kelvra::settings {

std::string browserCountsLine(int enabledCount, int installedCount, int withoutProfileCount) {
  const int installed = installedCount + withoutProfileCount;
  std::string line = std::to_string(enabledCount) + " of " + std::to_string(installed) + " installed browser" +
                     (installed == 1 ? "" : "s") + " enabled for tracking";
  if (withoutProfileCount > 0) {
    line += "; " + std::to_string(withoutProfileCount) + (withoutProfileCount == 1 ? " has" : " have") +
            " no profile yet";
  }
  return line;
}

std::string browserStatusValue(int enabledCount) {
  return std::to_string(enabledCount) + " enabled";
}

std::string browserCardStatus(bool hasHistory, bool isEnabled, bool isInstalledProgram) {
  if (hasHistory) return isEnabled ? "Tracking enabled" : "Tracking disabled";
  return isInstalledProgram ? "No profile yet" : "Not installed";
}

const std::vector<RefreshCadence>& refreshCadences() {
  static const std::vector<RefreshCadence> cadences = {
      {DataSourceRefreshInterval::thirtySeconds, "bolt.fill",
       "Near real-time; more disk and CPU activity"},
      {DataSourceRefreshInterval::oneMinute, "speedometer",
       "Fast updates while keeping overhead modest"},
      {DataSourceRefreshInterval::fiveMinutes, "timer", "Balanced default for most computers"},
      {DataSourceRefreshInterval::fifteenMinutes, "leaf.fill", "Lower background activity"},
      {DataSourceRefreshInterval::thirtyMinutes, "battery.75",
       "Battery saver; freshest data after manual refresh"},
  };
  return cadences;
}

std::string refreshCadenceTitle(const std::optional<std::string>& stored) {
  const auto interval = stored ? dataSourceRefreshIntervalFromRawValue(*stored) : std::nullopt;
  return std::string(title(interval.value_or(DataSourceRefreshInterval::fiveMinutes)));
}

std::string cliStatusText(const CLIInstallStatus& status) {
  switch (status.state) {
    case CLIInstallState::installed:
      return "Installed · `kelvra` points to ~/.local/bin";
    case CLIInstallState::notInstalled:
      return "Not installed · will create ~/.local/bin/kelvra";
    case CLIInstallState::missingBinary:
      return "Bundled kelvra binary missing";
    case CLIInstallState::conflict:
      return "Conflict at " + status.conflictPath;
  }
  return {};
}

std::string_view cliStatusSymbol(CLIInstallState state) {
  switch (state) {
    case CLIInstallState::installed:
      return "checkmark.circle.fill";
    case CLIInstallState::notInstalled:
      return "terminal";
    case CLIInstallState::missingBinary:
    case CLIInstallState::conflict:
      return "exclamationmark.triangle.fill";
  }
  return "terminal";
}

std::string_view cliStatusTint(CLIInstallState state) {
  switch (state) {
    case CLIInstallState::installed:
      return "positive";
    case CLIInstallState::notInstalled:
      return "warning";
    case CLIInstallState::missingBinary:
    case CLIInstallState::conflict:
      return "danger";
  }
  return "warning";
}

std::string_view cliStatusCardDetail(CLIInstallState state) {
  switch (state) {
    case CLIInstallState::installed:
      return "Command line tools are installed";
    case CLIInstallState::notInstalled:
      return "Install kelvra for Terminal and agents";
    case CLIInstallState::missingBinary:
      return "Bundled command line tool is missing";
    case CLIInstallState::conflict:
      return "A different kelvra binary is on disk";
  }
  return {};
}

std::string_view cliStatusCardValue(CLIInstallState state) {
  switch (state) {
    case CLIInstallState::installed:
      return "Available";
    case CLIInstallState::notInstalled:
      return "Not Installed";
    case CLIInstallState::missingBinary:
      return "Missing";
    case CLIInstallState::conflict:
      return "Conflict";
  }
  return {};
}

std::string_view tryItCommands() {
  return "kelvra today --limit 5\n"
         "kelvra top-apps --since 7d --limit 20\n"
         "kelvra sql 'SELECT COUNT(*) AS rows FROM usage'";
}

ShellPathSnippet shellPathSnippet(std::string_view loginShell) {
  const size_t slash = loginShell.rfind('/');
  const std::string_view name =
      slash == std::string_view::npos ? loginShell : loginShell.substr(slash + 1);
  const std::string exportLine = "echo 'export PATH=\"$HOME/.local/bin:$PATH\"' >> ";
  if (name == "bash") return {exportLine + "~/.bashrc && source ~/.bashrc", false};
  if (name == "zsh") return {exportLine + "~/.zshrc && source ~/.zshrc", false};
  if (name == "fish") return {"fish_add_path ~/.local/bin", false};
  return {exportLine + "~/.profile", true};
}

std::string agentSkillsPrompt(const std::filesystem::path& skillsFolder) {
  return "I use kelvra and want you to install its agent skills for future CLI-based screen-time "
         "analysis.\n"
         "\n"
         "The bundled skills folder is:\n" +
         skillsFolder.string() +
         "\n"
         "\n"
         "Please inspect that folder, read skills/README.md and each SKILL.md, then install or "
         "symlink the skill "
         "directories into the appropriate skills/custom-instructions location for this agent "
         "environment. Keep the "
         "skills agent-agnostic, preserve the folder names, and do not modify the original files "
         "inside the kelvra "
         "installation. After installing, tell me where you placed them and how I can verify they "
         "are available.";
}

std::string abbreviatedPath(const std::filesystem::path& path, const std::filesystem::path& home) {
  const std::string text = path.lexically_normal().string();
  std::string homeText = home.lexically_normal().string();
  while (homeText.size() > 1 && homeText.back() == '/') homeText.pop_back();
  if (homeText.size() > 1 && text.rfind(homeText, 0) == 0 &&
      (text.size() == homeText.size() || text[homeText.size()] == '/')) {
    return "~" + text.substr(homeText.size());
  }
  return text;
}

}  // namespace kelvra::settings
