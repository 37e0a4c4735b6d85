#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "blocking/enforcement/domain_block_helper.h"
#include "blocking/enforcement/domain_block_reserved_names.h"

namespace kelvra {

// What the root helper answered in status.env.
struct DomainBlockLaunchDaemonStatus {
  std::optional<std::string> requestID;
  std::optional<std::string> result;
  std::optional<std::string> helperVersion;
  std::optional<std::string> appVersion;
  std::vector<std::string> activeDomains;
  std::optional<double> generatedAt;
  bool changedHosts = false;
  bool changedPFAnchor = false;
  std::optional<std::string> lastErrorDescription;
  // "skippedDomains": what the helper left out because this computer uses
  // those names itself (comma-separated).
  std::vector<std::string> skippedDomains;

  // Reads the key=value lines; later keys win, nothing is trimmed.
  static DomainBlockLaunchDaemonStatus parse(std::string_view text);
};

// The production helper client. It never writes the hosts file itself: it
// decides whether anything would change, writes a request into the user's
// state folder (request.trigger last) and waits for the root helper's answer
// in the root-owned status folder. Applies run one at a time; each has its own
// full wait once its request is written, so overlapping callers never time
// out because of each other.
class PrivilegedDomainBlockHelperClient final : public DomainBlockHelperClient {
 public:
  using Sleeper = std::function<void(double seconds)>;
  using RequestIdGenerator = std::function<std::string()>;

  PrivilegedDomainBlockHelperClient(DomainBlockSystemPaths paths,
                                    DomainBlockLaunchDaemonConfiguration configuration,
                                    std::optional<std::string> appVersion, const Clock& clock,
                                    Sleeper sleeper = {}, RequestIdGenerator newRequestId = {});

  // The one instance of the running system (current user's configuration).
  static PrivilegedDomainBlockHelperClient& shared();

  DomainBlockHelperStatus status() override;
  DomainBlockHelperApplyResult apply(const DomainBlockDesiredState& state) override;
  DomainBlockHelperApplyResult applyCompiled(const DomainBlockCompiledRules& rules,
                                             bool clearHosts);

  DomainBlockHelperStatus currentStatus() const;
  DomainBlockHelperStatus lastStatus() const;
  void ensureStateDirectory() const;
  // Removes the request files and sets the trigger back to "ready", so no
  // earlier request is replayed or counted as unanswered (after an install).
  void discardPendingRequest() const;
  void writeRequest(const std::string& requestId, const DomainBlockCompiledRules& rules,
                    bool clearHosts, bool managePF) const;
  DomainBlockLaunchDaemonStatus waitForStatus(const std::string& requestId,
                                              double timeoutSeconds) const;
  std::optional<DomainBlockLaunchDaemonStatus> readLaunchDaemonStatus() const;
  std::optional<std::string> installedHelperVersion() const;
  // The names this account's website blocks leave out because the computer
  // uses them itself, read now by the rule the helper applies; whether or not
  // a helper is installed or has ever been asked. Never fails: a source that
  // cannot be read adds nothing.
  DomainBlockReservedNames reservedNames() const;

  const DomainBlockSystemPaths& paths() const { return m_paths; }
  const DomainBlockLaunchDaemonConfiguration& configuration() const { return m_configuration; }
  const DomainBlockRuleCompiler& compiler() const { return m_compiler; }
  std::filesystem::path statusFilePath() const {
    return m_configuration.statusDirectory / "status.env";
  }

  // The refusal of a change while this account's helper is not set up: the
  // helper card says so beside its set-up button.
  static DomainBlockHelperError notInstalledError();

  // Records an installation outcome (the installer lives elsewhere).
  void recordInstalled();
  void recordFailure(const std::string& description);

 private:
  DomainBlockReservedNameSources reservedNameSources() const;
  // Throws blocksTooLarge when `block` would take more of the shared hosts
  // file than this account, or all accounts together, may use.
  void checkHostsFileRoom(const std::optional<std::string>& hostsBytes,
                          const std::string& block) const;

  enum class Layout { own, sharedForThisAccount, sharedForAnother, foreign };
  // `script`: the text of this account's helper script, if any.
  Layout installedLayout(const std::optional<std::string>& script) const;
  static std::optional<std::string> problemOf(Layout layout);

  DomainBlockSystemPaths m_paths;
  DomainBlockLaunchDaemonConfiguration m_configuration;
  DomainBlockRuleCompiler m_compiler;
  std::optional<std::string> m_appVersion;
  const Clock& m_clock;
  Sleeper m_sleeper;
  RequestIdGenerator m_newRequestId;

  std::mutex m_applyMutex;
  mutable std::mutex m_statusMutex;
  DomainBlockHelperStatus m_lastStatus;
  std::string m_awaitedRequestId;  // under m_statusMutex
};

// Reads a whole file; nothing when it does not exist. Throws std::system_error
// for any other failure.
std::optional<std::string> readWholeFileIfPresent(const std::filesystem::path& path);

}  // namespace kelvra
