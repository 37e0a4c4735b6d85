#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "blocking/enforcement/domain_block_helper.h"
#include "blocking/enforcement/domain_block_helper_installer.h"

namespace kelvra {

// Switches the local client's command step on; only its presence matters
// (the commands run through runDomainBlockCommand, never through it).
class DomainBlockCommandRunning {
 public:
  virtual ~DomainBlockCommandRunning() = default;
  virtual DomainBlockCommandResult run(const std::string& executable, const std::vector<std::string>& arguments) = 0;
};

// A helper client that applies website blocks in its own process: it rewrites
// the owned block of the hosts file and the kept anchor itself (so it needs a
// process that may write them), making the same change decisions as the
// privileged client. The running application never creates one; it always
// goes through the root helper.
//
// Files are replaced atomically next to themselves, keeping the replaced
// file's mode (a new file gets 0644, readable as the system's hosts file
// must be). With a command runner present, the commands below run after a
// change, each started from an argument list, never through a shell. There
// is no packet filter to load the anchor into here, so by default nothing
// runs after an anchor change, and a hosts change flushes the resolver's
// cache with whichever of resolvectl and nscd is installed.
class LocalDomainBlockHelperClient final : public DomainBlockHelperClient {
 public:
  struct Command {
    std::string executable;
    std::vector<std::string> arguments;
    friend bool operator==(const Command&, const Command&) = default;
  };
  struct Commands {
    std::vector<Command> afterAnchorChange;
    std::vector<Command> afterHostsChange;
    // Those of this system whose executables exist.
    static Commands forThisSystem();
  };

  explicit LocalDomainBlockHelperClient(DomainBlockSystemPaths paths = {},
                                        std::shared_ptr<DomainBlockCommandRunning> commandRunner = nullptr,
                                        Commands commands = Commands::forThisSystem());

  DomainBlockHelperStatus status() override;
  // Never asks to clear: an empty desired state clears by itself.
  DomainBlockHelperApplyResult apply(const DomainBlockDesiredState& state) override;
  // Throws DomainBlockHelperError only; every failure is recorded first.
  DomainBlockHelperApplyResult applyCompiled(const DomainBlockCompiledRules& rules, bool clearHosts);

  // Replaces `target` with `bytes` (see above). Throws fileWriteFailed with
  // the target's path, or std::filesystem_error when the folder cannot be made.
  static void writeAtomically(const std::string& bytes, const std::filesystem::path& target);
  // Runs one command on a thread of its own and waits: its output, or
  // commandFailed / std::system_error when it cannot start.
  static std::string runCommandDetached(const std::string& executable, const std::vector<std::string>& arguments);

 private:
  DomainBlockHelperApplyResult applyLocked(const DomainBlockCompiledRules& rules, bool clearHosts);

  DomainBlockSystemPaths m_paths;
  DomainBlockRuleCompiler m_compiler;
  std::shared_ptr<DomainBlockCommandRunning> m_commandRunner;
  Commands m_commands;
  std::mutex m_mutex;
  DomainBlockHelperStatus m_lastStatus;
};

}  // namespace kelvra
