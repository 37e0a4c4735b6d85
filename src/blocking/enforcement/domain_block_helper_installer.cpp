#include "blocking/enforcement/domain_block_helper_installer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <system_error>

extern char** environ;

namespace kelvra {
namespace {

std::string heredocDelimiter(const std::vector<std::string>& texts) {
  std::random_device random;
  for (;;) {
    const std::string candidate =
        "KELVRA_EOF_" + std::to_string(random()) + std::to_string(random());
    bool clash = false;
    for (const auto& text : texts) clash = clash || text.find(candidate) != std::string::npos;
    if (!clash) return candidate;
  }
}

// Writes `content` to `target` atomically from inside the root shell.
std::string writeFileCommands(const std::filesystem::path& target, const std::string& content,
                              const char* mode, const std::string& delimiter) {
  std::string text;
  text += "tmp=$(mktemp " +
          shellQuoted((target.parent_path() / ".kelvra-install.XXXXXX").string()) + ")\n";
  text += "cat >\"$tmp\" <<'" + delimiter + "'\n" + content;
  if (!content.empty() && content.back() != '\n') text += "\n";
  text += delimiter + "\n";
  text += "chmod " + std::string(mode) + " \"$tmp\"\n";
  text += "mv -f \"$tmp\" " + shellQuoted(target.string()) + "\n";
  return text;
}

// `dir` and every folder above it up to `root`, when `dir` lies inside
// `root`; else `dir` alone. These are the folders of ours the application
// reads through.
std::vector<std::filesystem::path> foldersUpTo(const std::filesystem::path& root,
                                               const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> folders{dir};
  const auto relative = dir.lexically_relative(root);
  if (root.empty() || relative.empty() || *relative.begin() == "..") return folders;
  for (auto at = dir; at != root && at.has_relative_path() && at.parent_path() != at;) {
    at = at.parent_path();
    folders.push_back(at);
  }
  return folders;
}

constexpr const char* kNoPkexec =
    "pkexec, which asks for the administrator password, is not installed: install it (sudo apt "
    "install pkexec), then try again.";
constexpr const char* kNoPolkit =
    "The polkit service, which pkexec needs to ask for the administrator password, is not "
    "running: install or start it (sudo apt install polkitd, then sudo systemctl start polkit), "
    "then try again.";
constexpr const char* kNoAgent =
    "No password prompt could be shown, because no polkit authentication agent is running: start "
    "your desktop's agent or install one (for example sudo apt install policykit-1-gnome), then "
    "try again.";
constexpr const char* kNotAuthorized =
    "This account is not allowed to run administrator commands, so polkit refused: ask an "
    "administrator to set up the helper for this account.";
constexpr const char* kPkexecBroken =
    "pkexec could not ask for the administrator password: reinstall it (sudo apt install "
    "--reinstall pkexec polkitd), then try again.";

bool mentions(const std::string& output, std::string_view text) {
  return output.find(text) != std::string::npos;
}

}  // namespace

std::string shellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

DomainBlockCommandResult runDomainBlockCommand(const std::string& executable,
                                               const std::vector<std::string>& arguments,
                                               const std::string& input) {
  int in[2];
  int out[2];
  if (::pipe2(in, O_CLOEXEC) != 0)
    throw std::system_error(errno, std::generic_category(), executable);
  if (::pipe2(out, O_CLOEXEC) != 0) {
    ::close(in[0]);
    ::close(in[1]);
    throw std::system_error(errno, std::generic_category(), executable);
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, out[1], 2);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(executable.c_str()));
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, executable.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(in[1]);
    ::close(out[0]);
    throw std::system_error(spawned, std::generic_category(), executable);
  }
  std::size_t written = 0;
  while (written < input.size()) {
    const ssize_t n = ::write(in[1], input.data() + written, input.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  ::close(in[1]);
  DomainBlockCommandResult result;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    result.output.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

DomainBlockHelperError pkexecFailure(int exitCode, const std::string& output) {
  const auto raw =
      DomainBlockHelperError::commandFailed(DomainBlockHelperInstaller::kCommandDescription,
                                            exitCode, output)
          .errorDescription();
  const auto plain = [&](const char* sentence) {
    return DomainBlockHelperError::installFailed(sentence).withDetails(raw);
  };
  // pkexec: 126 when the prompt was dismissed; 127 when it could not ask
  // or was refused (its message says which); else the root shell's status.
  if (exitCode == 126) return DomainBlockHelperError::authorizationDenied().withDetails(raw);
  if (exitCode == 127) {
    if (mentions(output, "Error getting authority") || mentions(output, "Error initializing authority"))
      return plain(kNoPolkit);
    if (mentions(output, "authentication agent")) return plain(kNoAgent);
    if (mentions(output, "Not authorized")) return plain(kNotAuthorized);
    if (mentions(output, "setuid") || mentions(output, "Error executing command") || output.empty())
      return plain(kPkexecBroken);
  }
  return DomainBlockHelperError::installFailed(
             "The helper could not be set up: the administrator command stopped with exit status " +
             std::to_string(exitCode) + " (see the details); try again, and if it fails the same "
             "way, report what the details say.")
      .withDetails(raw);
}

DomainBlockHelperInstaller::DomainBlockHelperInstaller(PrivilegedDomainBlockHelperClient& client,
                                                       DomainBlockHelperScriptValues values,
                                                       DomainBlockCommandRunner runner)
    : m_client(client), m_values(std::move(values)), m_runner(std::move(runner)) {}

std::string DomainBlockHelperInstaller::installScript() const {
  const std::string script = domainBlockHelperScript(m_values);
  const std::string service = domainBlockHelperServiceUnit(m_values);
  const std::string pathUnit = domainBlockHelperPathUnit(m_values);
  const auto& configuration = m_client.configuration();
  const std::string delimiter = heredocDelimiter({script, service, pathUnit});

  const auto& paths = m_client.paths();
  const auto helperScript = shellQuoted(configuration.helperScriptPath.string());
  const auto legacyScript = shellQuoted(configuration.legacyHelperScriptPath.string());
  const auto lock = shellQuoted(configuration.hostsLockPath.string());
  std::string text = "set -eu\numask 022\n";
  for (const auto& dir :
       {configuration.helperScriptPath.parent_path(), configuration.serviceUnitPath.parent_path(),
        configuration.pathUnitPath.parent_path(), configuration.statusDirectory,
        configuration.hostsLockPath.parent_path(), paths.pfAnchorPath.parent_path()}) {
    text += "mkdir -p " + shellQuoted(dir.string()) + "\n";
  }
  // Readable by the application whatever created them before (a repair
  // mends folders an older helper made 0700).
  for (const auto& [root, dir] :
       {std::pair{configuration.statusRoot, configuration.statusDirectory},
        std::pair{paths.pfAnchorRoot, paths.pfAnchorPath.parent_path()}}) {
    for (const auto& folder : foldersUpTo(root, dir))
      text += "chmod 0755 " + shellQuoted(folder.string()) + "\n";
  }
  for (const auto& file : {paths.pfAnchorPath, m_client.statusFilePath()}) {
    const auto quoted = shellQuoted(file.string());
    text += "if [ -f " + quoted + " ]; then chmod 0644 " + quoted + "; fi\n";
  }
  // The lock all accounts' helpers share, root's alone (the service sees
  // everything but its own folders read-only, so it is made here).
  text += "if [ ! -f " + lock + " ]; then (umask 077 && : >>" + lock + "); fi\n";
  text += writeFileCommands(configuration.helperScriptPath, script, "0755", delimiter);
  text += writeFileCommands(configuration.serviceUnitPath, service, "0644", delimiter);
  text += writeFileCommands(configuration.pathUnitPath, pathUnit, "0644", delimiter);
  text += "systemctl daemon-reload\n";
  // Earlier versions installed one script for all accounts, serving the
  // account that installed it last, and one unmarked block in the hosts
  // file. That block becomes this account's if the script served it.
  text += "if [ -f " + legacyScript + " ] && grep -qxF " +
          shellQuoted("REQUEST_OWNER_UID=\"" + std::to_string(configuration.ownerUid) + "\"") +
          " " + legacyScript + "; then /bin/sh " + helperScript + " --adopt-legacy-block; fi\n";
  text += "systemctl enable --now " + shellQuoted(m_values.unitName + ".path") + "\n";
  text += "systemctl restart " + shellQuoted(m_values.unitName + ".path") + "\n";
  // The shared script goes once no account's unit runs it any more.
  text += "if [ -f " + legacyScript + " ] && ! grep -qsF " +
          shellQuoted("\"" + configuration.legacyHelperScriptPath.string() + "\"") + " " +
          shellQuoted(configuration.serviceUnitPath.parent_path().string()) +
          "/*.service; then rm -f " + legacyScript + "; fi\n";
  return text;
}

DomainBlockHelperStatus DomainBlockHelperInstaller::installHelper(bool approved) {
  if (!approved) throw DomainBlockHelperError::authorizationDenied();
  try {
    m_client.ensureStateDirectory();
    // A request left unanswered (or written for an earlier helper) is not
    // replayed; the caller applies the blocks afresh once installed.
    m_client.discardPendingRequest();
    DomainBlockCommandResult result;
    try {
      result = m_runner(kPkexec, {"/bin/sh", "-s"}, installScript());
    } catch (const std::system_error& error) {
      if (error.code().value() == ENOENT)
        throw DomainBlockHelperError::installFailed(kNoPkexec).withDetails(error.what());
      throw;
    }
    if (result.exitCode != 0) throw pkexecFailure(result.exitCode, result.output);
  } catch (const std::exception& error) {
    m_client.recordFailure(error.what());
    throw;
  }
  m_client.recordInstalled();
  return m_client.lastStatus();
}

DomainBlockHelperInstallOutcome installDomainBlockHelper(PrivilegedDomainBlockHelperClient& client,
                                                         DomainBlockCommandRunner runner) {
  try {
    auto values = DomainBlockHelperScriptValues::from(client.paths(), client.configuration());
    DomainBlockHelperInstaller(client, std::move(values), std::move(runner)).installHelper(true);
    return {};
  } catch (const DomainBlockHelperError& error) {
    return {error.what(), error.details()};
  } catch (const std::exception& error) {
    return {error.what(), {}};
  }
}

DomainBlockHelperInstallOutcome installDomainBlockHelperForCurrentUser() {
  return installDomainBlockHelper(PrivilegedDomainBlockHelperClient::shared());
}

}  // namespace kelvra
