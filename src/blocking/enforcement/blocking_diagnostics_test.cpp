#include "blocking/enforcement/blocking_diagnostics.h"

#include <gtest/gtest.h>

#include "blocking/block_uuid.h"
#include "tests/support/temp_dir.h"

namespace kelvra {
namespace {

using S = BlockingDiagnosticSeverity;

struct FakeStore final : BlockingPolicyStateStore {
  std::vector<BlockRule> rules;
  std::vector<BlockState> states;
  bool fail = false;
  std::vector<BlockRule> fetchRules(bool) const override {
    if (fail) throw std::runtime_error("database is locked");
    return rules;
  }
  std::vector<BlockState> fetchStates() const override {
    if (fail) throw std::runtime_error("database is locked");
    return states;
  }
};

struct FakeInspector final : BlockingManagedFileInspecting {
  Result result;
  Result inspect() const override { return result; }
};

class BlockingDiagnosticsTest : public ::testing::Test {
 protected:
  FakeStore store;
  FakeDomainBlockHelperClient helper;
  FakeInspector inspector;
  bool appEnforcer = true;
  const double now = 1700000000;
  std::shared_ptr<FakeBrowserURLController> browser = [] {
    using State = BrowserTabScriptingSupport::State;
    auto fake = std::make_shared<FakeBrowserURLController>();
    fake->support = {{"Chromium", false, "Browser bridge installed; the extension is not connected.",
                      State::extensionNotConnected},
                     {"Firefox", false, "Not installed.", State::browserNotInstalled}};
    return fake;
  }();

  void state(BlockTargetType type, const std::string& value, double until) {
    BlockState s;
    s.target = {type, value, std::nullopt};
    s.blockedUntil = until;
    store.states.push_back(s);
  }
  BlockingDiagnosticsReport run() {
    BlockingDiagnosticsService service(store, helper, inspector, [this] { return appEnforcer; },
                                       [this] { return now; }, browser);
    return service.run();
  }
  static const BlockingDiagnosticCheck& find(const BlockingDiagnosticsReport& report, const std::string& id) {
    for (const auto& c : report.checks) {
      if (c.id == id) return c;
    }
    throw std::runtime_error("no check " + id);
  }
};

TEST_F(BlockingDiagnosticsTest, AllHealthyWithNothingActive) {
  const auto report = run();
  EXPECT_EQ(report.overallSeverity, S::healthy);
  std::vector<std::string> ids;
  for (const auto& c : report.checks) ids.push_back(c.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"policy-store", "expired-state", "helper-status",
                                           "domain-desired-state", "hosts-owned-block",
                                           "browser-path-blocks", "app-enforcer"}));
  EXPECT_EQ(find(report, "helper-status").message, "The website blocking helper is installed.");

  // Without a helper, an account that blocks only apps passes every check:
  // no website block needs the helper.
  helper.installed = false;
  state(BlockTargetType::app, "org.example.Game", indefiniteBlockEndDate);
  const auto noHelper = run();
  EXPECT_EQ(noHelper.overallSeverity, S::healthy);
  EXPECT_EQ(noHelper.activeBlockCount, 1);
  EXPECT_EQ(find(noHelper, "helper-status").message, "No active domain blocks require the helper.");
  EXPECT_EQ(find(noHelper, "helper-status").recoveryHint, std::nullopt);

  // The first website block needs it.
  state(BlockTargetType::domain, "example.com", indefiniteBlockEndDate);
  const auto websiteBlock = run();
  EXPECT_EQ(websiteBlock.overallSeverity, S::degraded);
  EXPECT_EQ(find(websiteBlock, "helper-status").action, BlockingDiagnosticAction::setUpHelper);
}

// Every hint that names a button comes with that button's action, chosen by
// the helper's install state; every other hint names no button at all.
TEST_F(BlockingDiagnosticsTest, AHintNamesOnlyTheButtonItComesWith) {
  using A = BlockingDiagnosticAction;
  state(BlockTargetType::domain, "example.com", indefiniteBlockEndDate);
  inspector.result.hosts = {ManagedFileState::incomplete, "Found an incomplete kelvra hosts marker block."};
  struct Case {
    const char* name;
    DomainBlockHelperInstallState install;
    std::optional<std::string> error;
    A action;
  };
  const std::vector<Case> cases = {
      {"installed", DomainBlockHelperInstallState::installed, std::nullopt, A::repairHelper},
      {"failing", DomainBlockHelperInstallState::installed, "boom", A::repairHelper},
      {"outdated", DomainBlockHelperInstallState::needsUpgrade, std::nullopt, A::upgradeHelper},
      {"absent", DomainBlockHelperInstallState::notInstalled, std::nullopt, A::setUpHelper},
  };
  const std::vector<std::pair<A, std::string>> titles = {
      {A::setUpHelper, "Set up helper once"}, {A::upgradeHelper, "Upgrade helper"}, {A::repairHelper, "Repair helper"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    helper.installed = c.install != DomainBlockHelperInstallState::notInstalled;
    helper.helperVersion = c.install == DomainBlockHelperInstallState::needsUpgrade ? "1" : "2";
    helper.appVersion = "2";
    helper.lastErrorDescription = c.error;
    const auto report = run();
    EXPECT_EQ(find(report, "hosts-owned-block").action, c.action);
    EXPECT_EQ(find(report, "domain-desired-state").action, c.action);
    for (const auto& check : report.checks) {
      SCOPED_TRACE(check.id);
      const std::string hint = check.recoveryHint.value_or("");
      for (const auto& [action, title] : titles) {
        EXPECT_EQ(hint.find(title) != std::string::npos, check.action == action) << hint;
      }
      EXPECT_EQ(hint.find("Run "), std::string::npos) << hint;
      EXPECT_EQ(hint.find("pf"), std::string::npos) << hint;
    }
  }
}

TEST_F(BlockingDiagnosticsTest, AFileTheApplicationCannotReadIsNamed) {
  inspector.result.helperStatusFile = {ManagedFileState::unreadable,
                                       "Unable to read /var/lib/kelvra/domain-block-helper/1000/status.env "
                                       "(Permission denied)."};
  const auto report = run();
  EXPECT_EQ(report.overallSeverity, S::broken);
  EXPECT_EQ(find(report, "helper-status").severity, S::broken);
  EXPECT_EQ(find(report, "helper-status").recoveryHint, "Use Repair helper to make the helper's files readable again.");
  EXPECT_EQ(find(report, "helper-status").action, BlockingDiagnosticAction::repairHelper);

  // The live inspector reads as the application does.
  testing::TempDir dir;
  std::filesystem::create_directories(dir / "hosts-is-a-folder");
  const auto files = DomainBlockingManagedFileInspector({dir / "hosts-is-a-folder", dir / "anchor", dir.path()},
                                                        dir / "missing-status.env")
                         .inspect();
  EXPECT_EQ(files.hosts.state, ManagedFileState::unreadable);
  EXPECT_EQ(files.hosts.detail, "Unable to read " + (dir / "hosts-is-a-folder").string() + " (Is a directory).");
  EXPECT_EQ(files.helperStatusFile.state, ManagedFileState::absent);
}

TEST_F(BlockingDiagnosticsTest, UnreadableStoreIsBroken) {
  store.fail = true;
  const auto report = run();
  EXPECT_EQ(report.overallSeverity, S::broken);
  EXPECT_EQ(find(report, "policy-store").message,
            "Blocking rules or state could not be read: database is locked");
  EXPECT_EQ(report.activeBlockCount, 0);
  EXPECT_THROW(find(report, "expired-state"), std::runtime_error);
}

TEST_F(BlockingDiagnosticsTest, WebsiteBlocksWithoutHelperOrHostsBlock) {
  state(BlockTargetType::domain, "example.com", indefiniteBlockEndDate);
  state(BlockTargetType::domain, "news.com/sport", indefiniteBlockEndDate);
  state(BlockTargetType::app, "old", now);
  state(BlockTargetType::app, "older", now - 1);
  helper.installed = false;
  helper.currentPlan = helper.compiler.compile(DomainBlockDesiredState::make({"a.com", "a.com"}, {}, 0));
  const auto report = run();
  EXPECT_EQ(report.activeDomainCount, 1);
  EXPECT_EQ(find(report, "expired-state").message, "2 expired cooldown(s) should be cleared.");
  EXPECT_EQ(find(report, "helper-status").severity, S::degraded);
  EXPECT_EQ(find(report, "domain-desired-state").message,
            "Website blocks that are on: example.com. Website blocks the helper last applied: a.com.");
  EXPECT_EQ(find(report, "hosts-owned-block").message,
            "Active domain blocks exist but no owned hosts block was found.");
  EXPECT_EQ(find(report, "browser-path-blocks").severity, S::degraded);

  helper.lastErrorDescription = "";
  EXPECT_EQ(find(run(), "helper-status").severity, S::degraded);
  helper.lastErrorDescription = "boom";
  EXPECT_EQ(find(run(), "helper-status").message, "Helper reported an error: boom");
}

// A block on a name no helper writes asks nothing of the helper: it is not
// missing from the hosts file, nor from what the helper last applied.
TEST_F(BlockingDiagnosticsTest, NamesTheComputerUsesItselfAreNotExpectedOfTheHelper) {
  state(BlockTargetType::domain, "dev.localhost", indefiniteBlockEndDate);
  helper.installed = false;
  auto report = run();
  EXPECT_EQ(report.overallSeverity, S::healthy);
  for (const char* id : {"helper-status", "domain-desired-state", "hosts-owned-block"})
    EXPECT_EQ(find(report, id).severity, S::healthy) << id;

  state(BlockTargetType::domain, "example.com", indefiniteBlockEndDate);
  helper.installed = true;
  helper.currentPlan = helper.compiler.compile(
      DomainBlockDesiredState::make({"example.com", "dev.localhost"}, {}, 0));
  inspector.result.hosts.state = ManagedFileState::present;
  report = run();
  EXPECT_EQ(find(report, "domain-desired-state").severity, S::healthy)
      << find(report, "domain-desired-state").message;
}

TEST_F(BlockingDiagnosticsTest, PathBlocksAreEnforcedOnlyThroughAConnectedBridge) {
  EXPECT_EQ(find(run(), "browser-path-blocks"),
            (BlockingDiagnosticCheck{"browser-path-blocks", "Website path blocks", S::healthy,
                                     "No browser bridge is connected, so website path blocks would not be enforced "
                                     "in browser tabs. Whole-site blocks work through the hosts file. Chromium: "
                                     "Browser bridge installed; the extension is not connected.",
                                     std::nullopt}));

  state(BlockTargetType::domain, "news.com/sport", indefiniteBlockEndDate);  // no rule: enforced
  state(BlockTargetType::domain, "video.com/shorts", indefiniteBlockEndDate);
  BlockRule monitorOnly;
  monitorOnly.target = store.states.back().target;
  monitorOnly.enforcementMode = BlockEnforcementMode::monitorOnly;
  store.rules.push_back(monitorOnly);
  auto report = run();
  const auto& pathCheck = find(report, "browser-path-blocks");
  EXPECT_EQ(pathCheck.severity, S::degraded);
  EXPECT_EQ(pathCheck.message,
            "1 active website path block(s) are not enforced: no browser bridge is connected. Chromium: Browser "
            "bridge installed; the extension is not connected.");
  EXPECT_EQ(pathCheck.recoveryHint,
            "Install the browser bridge in Settings, Web Browsers, and add its extension to your browser; or block "
            "the whole site.");
  EXPECT_EQ(report.activeDomainCount, 0);
  EXPECT_EQ(find(report, "helper-status").severity, S::healthy);

  // A connected bridge makes path blocks enforceable.
  browser->support[0].supported = true;
  browser->support[0].state = BrowserTabScriptingSupport::State::connected;
  EXPECT_EQ(find(run(), "browser-path-blocks").message,
            "The browser bridge is connected to Chromium; website path blocks are enforced in its tabs.");
}

TEST_F(BlockingDiagnosticsTest, AppEnforcerSwitchedOff) {
  appEnforcer = false;
  auto report = run();
  EXPECT_EQ(find(report, "app-enforcer").severity, S::healthy);
  EXPECT_TRUE(find(report, "app-enforcer").recoveryHint);
  state(BlockTargetType::category, "games", indefiniteBlockEndDate);
  report = run();
  EXPECT_EQ(find(report, "app-enforcer").severity, S::degraded);
  EXPECT_EQ(report.overallSeverity, S::degraded);
}

TEST(DomainBlockingManagedFileInspector, CountsMarkers) {
  testing::TempDir dir;
  DomainBlockSystemPaths paths{dir / "hosts", dir / "anchor"};
  paths.hostsMarkers = DomainBlockHostsMarkers::forOwner(1000);
  DomainBlockingManagedFileInspector inspector(paths);
  EXPECT_EQ(inspector.inspect().hosts.state, ManagedFileState::absent);
  // Another account's damaged block is not this account's problem.
  testing::writeFile(paths.hostsPath, DomainBlockHostsMarkers::forOwner(1001).begin + "\n");
  EXPECT_EQ(inspector.inspect().hosts.state, ManagedFileState::absent);
  testing::writeFile(paths.hostsPath, "# >>> kelvra domain blocks (uid 1000) >>>\n");
  auto result = inspector.inspect();
  EXPECT_EQ(result.hosts.state, ManagedFileState::incomplete);
  EXPECT_EQ(result.hosts.detail, "Found an incomplete kelvra hosts marker block.");
  testing::writeFile(paths.hostsPath, "\xff");
  EXPECT_EQ(inspector.inspect().hosts.state, ManagedFileState::unreadable);
}

TEST(LiveBlockingDiagnostics, ReadsItsOwnStoreAndFiles) {
  testing::TempDir dir;
  auto store = std::make_shared<const BlockRuleStore>(dir / "blocking-rules.db");
  BlockState state;
  state.target = {BlockTargetType::domain, "example.com", std::nullopt};
  state.blockedUntil = indefiniteBlockEndDate;
  store->upsertState(state);
  FakeDomainBlockHelperClient helper;
  helper.installed = false;
  LiveBlockingDiagnostics diagnostics(store, helper, [] { return true; }, [] { return 1700000000.0; },
                                      DomainBlockSystemPaths{dir / "hosts", dir / "anchor"});
  const auto report = diagnostics.run();
  EXPECT_EQ(report.activeBlockCount, 1);
  EXPECT_EQ(report.activeDomainCount, 1);
  EXPECT_EQ(report.overallSeverity, S::degraded);
}

}  // namespace
}  // namespace kelvra
