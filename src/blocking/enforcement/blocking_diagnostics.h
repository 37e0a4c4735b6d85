#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "blocking/block_models.h"
#include "blocking/block_policy_engine.h"
#include "blocking/block_rule_store.h"
#include "blocking/enforcement/browser_url_controlling.h"
#include "blocking/enforcement/domain_block_helper.h"

namespace kelvra {

enum class BlockingDiagnosticSeverity { healthy, degraded, broken };
std::string_view rawValue(BlockingDiagnosticSeverity severity);

// What the blocking screen offers beside a check that needs doing: its
// recovery hint names exactly this button ("Set up helper once", "Upgrade
// helper", "Repair helper"), all of which install the helper again.
enum class BlockingDiagnosticAction { none, setUpHelper, upgradeHelper, repairHelper };

struct BlockingDiagnosticCheck {
  std::string id;
  std::string title;
  BlockingDiagnosticSeverity severity = BlockingDiagnosticSeverity::healthy;
  std::string message;
  std::optional<std::string> recoveryHint;
  BlockingDiagnosticAction action = BlockingDiagnosticAction::none;
  friend bool operator==(const BlockingDiagnosticCheck&, const BlockingDiagnosticCheck&) = default;
};

struct BlockingDiagnosticsReport {
  double generatedAt = 0;
  BlockingDiagnosticSeverity overallSeverity = BlockingDiagnosticSeverity::healthy;
  int activeBlockCount = 0;
  int activeDomainCount = 0;
  std::vector<BlockingDiagnosticCheck> checks;
  friend bool operator==(const BlockingDiagnosticsReport&,
                         const BlockingDiagnosticsReport&) = default;
};

class BlockingPolicyStateStore {
 public:
  virtual ~BlockingPolicyStateStore() = default;
  virtual std::vector<BlockRule> fetchRules(bool includeDisabled) const = 0;
  virtual std::vector<BlockState> fetchStates() const = 0;
};

class LiveBlockingPolicyStateStore final : public BlockingPolicyStateStore {
 public:
  explicit LiveBlockingPolicyStateStore(std::shared_ptr<const BlockRuleStore> store)
      : m_store(std::move(store)) {}
  std::vector<BlockRule> fetchRules(bool includeDisabled) const override {
    return m_store->fetchRules(includeDisabled);
  }
  std::vector<BlockState> fetchStates() const override { return m_store->fetchStates(); }

 private:
  std::shared_ptr<const BlockRuleStore> m_store;
};

enum class ManagedFileState { absent, present, incomplete, unreadable };
struct ManagedFileInspection {
  ManagedFileState state = ManagedFileState::absent;
  std::optional<std::string> detail;
};

class BlockingManagedFileInspecting {
 public:
  virtual ~BlockingManagedFileInspecting() = default;
  struct Result {
    ManagedFileInspection hosts;
    ManagedFileInspection helperStatusFile;  // the root helper's status.env
  };
  virtual Result inspect() const = 0;
};

// Reads the owned files as the application does; a file that exists but
// cannot be read is reported as unreadable with its path.
class DomainBlockingManagedFileInspector final : public BlockingManagedFileInspecting {
 public:
  explicit DomainBlockingManagedFileInspector(DomainBlockSystemPaths paths,
                                              std::filesystem::path helperStatusFile = {})
      : m_paths(std::move(paths)), m_helperStatusFile(std::move(helperStatusFile)) {}
  Result inspect() const override;

 private:
  DomainBlockSystemPaths m_paths;
  std::filesystem::path m_helperStatusFile;
};

// One read-only look at whether blocking works now; never fails (every
// problem becomes a check). Whole-site blocks are checked in the hosts file
// alone: no packet filter loads an anchor on this system, so there is none
// to check. Website path blocks are reported against the browsers the
// controller can script (on Linux those with a connected browser bridge;
// none without a controller). A hint names only what the screen offers.
class BlockingDiagnosticsService {
 public:
  BlockingDiagnosticsService(const BlockingPolicyStateStore& store, DomainBlockHelperClient& helper,
                             const BlockingManagedFileInspecting& fileInspector,
                             std::function<bool()> appEnforcerEnabledProvider,
                             std::function<double()> now,
                             std::shared_ptr<const BrowserURLControlling> browser = nullptr);

  BlockingDiagnosticsReport run();

  static BlockingDiagnosticCheck helperStatusCheck(const DomainBlockHelperStatus& status,
                                                   const std::vector<std::string>& desiredDomains);
  static BlockingDiagnosticCheck desiredStateCheck(const DomainBlockHelperStatus& status,
                                                   const std::vector<std::string>& desiredDomains);
  static BlockingDiagnosticCheck hostsBlockCheck(const ManagedFileInspection& inspection,
                                                 const std::vector<std::string>& desiredDomains,
                                                 const DomainBlockHelperStatus& status);
  // A status file the application cannot read: the helper's answers never arrive.
  static BlockingDiagnosticCheck unreadableHelperStatusCheck(
      const ManagedFileInspection& inspection);
  // Installing the helper again mends what the checks find: set up, upgraded
  // or repaired as its install state says.
  static BlockingDiagnosticAction helperAction(const DomainBlockHelperStatus& status);
  static BlockingDiagnosticCheck browserPathCheck(
      int activePathBlocks, const std::vector<BrowserTabScriptingSupport>& support);

 private:
  const BlockingPolicyStateStore& m_store;
  DomainBlockHelperClient& m_helper;
  const BlockingManagedFileInspecting& m_fileInspector;
  std::function<bool()> m_appEnforcerEnabled;
  std::function<double()> m_now;
  std::shared_ptr<const BrowserURLControlling> m_browser;
};

// What the blocking screen holds to run the diagnostics. Runs may overlap
// on worker threads.
class BlockingDiagnosticsRunning {
 public:
  virtual ~BlockingDiagnosticsRunning() = default;
  virtual BlockingDiagnosticsReport run() = 0;
};

// The service over a rule store, a helper client, the owned system files
// and the app-block enforcer's switch, owning the parts it reads through.
class LiveBlockingDiagnostics final : public BlockingDiagnosticsRunning {
 public:
  LiveBlockingDiagnostics(std::shared_ptr<const BlockRuleStore> store,
                          DomainBlockHelperClient& helper,
                          std::function<bool()> appEnforcerEnabledProvider,
                          std::function<double()> now, DomainBlockSystemPaths paths = {},
                          std::filesystem::path helperStatusFile = {},
                          std::shared_ptr<const BrowserURLControlling> browser = nullptr);
  BlockingDiagnosticsReport run() override { return m_service.run(); }

 private:
  LiveBlockingPolicyStateStore m_store;
  DomainBlockingManagedFileInspector m_inspector;
  BlockingDiagnosticsService m_service;
};

}  // namespace kelvra
