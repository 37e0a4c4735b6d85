#pragma once

#include <functional>
#include <string>
#include <vector>

#include "blocking/enforcement/domain_block_helper_script.h"
#include "blocking/enforcement/privileged_domain_block_helper_client.h"

namespace kelvra {

struct DomainBlockCommandResult {
  int exitCode = 0;
  std::string output;  // standard output and error together
};

// Runs an executable with its arguments, feeding `input` on standard input.
// Throws std::system_error when it cannot be started.
using DomainBlockCommandRunner = std::function<DomainBlockCommandResult(
    const std::string& executable, const std::vector<std::string>& arguments,
    const std::string& input)>;
DomainBlockCommandResult runDomainBlockCommand(const std::string& executable,
                                               const std::vector<std::string>& arguments,
                                               const std::string& input);

// Installs the root helper with the administrator's approval (pkexec). The
// whole install, helper text and unit files included, travels to the root
// shell on its standard input: nothing is staged in a place another process
// could swap between approval and install. Root writes only root-owned
// paths and never changes the owner or mode of anything in the user's home.
class DomainBlockHelperInstaller {
 public:
  DomainBlockHelperInstaller(PrivilegedDomainBlockHelperClient& client,
                             DomainBlockHelperScriptValues values,
                             DomainBlockCommandRunner runner = runDomainBlockCommand);

  // Throws DomainBlockHelperError (authorizationDenied, commandFailed) or a
  // file-system error; failures after approval are recorded in the client.
  DomainBlockHelperStatus installHelper(bool approved);

  // The root shell text (exposed for tests).
  std::string installScript() const;

  static constexpr const char* kPkexec = "/usr/bin/pkexec";
  static constexpr const char* kCommandDescription =
      "pkexec /bin/sh (install the domain blocking helper)";

 private:
  PrivilegedDomainBlockHelperClient& m_client;
  DomainBlockHelperScriptValues m_values;
  DomainBlockCommandRunner m_runner;
};

// How an installation ended: nothing on success; else one plain sentence
// that says what to do (which the client also keeps as its last error) and,
// apart, what the failing command printed.
struct DomainBlockHelperInstallOutcome {
  std::string error;
  std::string details;
  bool succeeded() const { return error.empty(); }
};

// Installs (or upgrades) the helper for the user running the program through
// the shared client; the administrator approves in the system's prompt. Blocks
// until the prompt is answered and the root shell is done: call it off the
// main thread.
DomainBlockHelperInstallOutcome installDomainBlockHelperForCurrentUser();
// The same over a given client (whose configuration names the account) and
// command runner.
DomainBlockHelperInstallOutcome installDomainBlockHelper(
    PrivilegedDomainBlockHelperClient& client,
    DomainBlockCommandRunner runner = runDomainBlockCommand);

// pkexec's answer as one plain sentence that says what to do: no polkit
// service, no agent to show the prompt, the prompt dismissed, the account not
// allowed, or the root shell failing after approval. The error carries the
// raw output as its details.
DomainBlockHelperError pkexecFailure(int exitCode, const std::string& output);

// A single-quoted shell word.
std::string shellQuoted(const std::string& text);

}  // namespace kelvra
