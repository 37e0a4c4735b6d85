#include "blocking/ui/blocking_screen_model.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QScopeGuard>
#include <QThreadPool>
#include <mutex>
#include <thread>

#include "blocking/enforcement/privileged_domain_block_helper_client.h"
#include "blocking/ui/testing/recording_blocking_rule_store.h"
#include "tests/support/event_waits.h"
#include "tests/support/gate.h"
#include "ui/kit/icons/symbol_icon.h"

// Readable failures for texts.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace kelvra {
namespace {

using kelvra::testing::Gate;
using kelvra::testing::waitUntil;

using testing::RecordingBlockingRuleStore;

// What the fakes were asked, in order, from any thread.
class EventLog {
 public:
  void add(std::string event) {
    std::lock_guard lock(m_mutex);
    m_events.push_back(std::move(event));
  }
  std::vector<std::string> events() const {
    std::lock_guard lock(m_mutex);
    return m_events;
  }
  int count(const std::string& event) const {
    const auto all = events();
    return static_cast<int>(std::count(all.begin(), all.end(), event));
  }
  void clear() {
    std::lock_guard lock(m_mutex);
    m_events.clear();
  }

 private:
  mutable std::mutex m_mutex;
  std::vector<std::string> m_events;
};

// A reload ends with the helper status: one "reload" per reload.
class LoggingStatusProvider final : public BlockingHelperStatusProviding {
 public:
  explicit LoggingStatusProvider(EventLog& log) : m_log(log) {}
  DomainBlockHelperStatus helperStatus() override {
    m_log.add("reload");
    return status;
  }
  DomainBlockReservedNames reservedNames() override { return reserved; }
  DomainBlockHelperStatus status = [] {
    DomainBlockHelperStatus installed;
    installed.installState = DomainBlockHelperInstallState::installed;
    return installed;
  }();
  DomainBlockReservedNames reserved;

 private:
  EventLog& m_log;
};

class FakeReconciler final : public DomainBlockReconciling {
 public:
  explicit FakeReconciler(EventLog& log) : m_log(log) {}
  DomainBlockHelperApplyResult reconcile(double) override {
    m_log.add("reconcile");
    if (before) before();
    std::lock_guard lock(m_mutex);
    if (refusal) throw *refusal;
    if (failure) throw DomainBlockHelperError::helperUnavailable(*failure);
    return {};
  }
  void fail(std::optional<std::string> sentence) {
    std::lock_guard lock(m_mutex);
    failure = std::move(sentence);
    refusal.reset();
  }
  void refuse(DomainBlockHelperError error) {
    std::lock_guard lock(m_mutex);
    refusal = std::move(error);
  }
  std::function<void()> before;

 private:
  EventLog& m_log;
  std::mutex m_mutex;
  std::optional<std::string> failure;
  std::optional<DomainBlockHelperError> refusal;
};

class FakeDiagnostics final : public BlockingDiagnosticsRunning {
 public:
  explicit FakeDiagnostics(EventLog& log) : m_log(log) {}
  BlockingDiagnosticsReport run() override {
    m_log.add("diagnostics");
    BlockingDiagnosticsReport report;
    report.overallSeverity = BlockingDiagnosticSeverity::degraded;
    report.generatedAt = 1'700'000'000;
    report.activeBlockCount = 2;
    report.checks = checks;
    return report;
  }
  std::vector<BlockingDiagnosticCheck> checks = {
      {"policy-store", "Policy store", BlockingDiagnosticSeverity::healthy, "Fine.", std::nullopt},
      {"browser-path-blocks", "Browser path blocks", BlockingDiagnosticSeverity::degraded,
       "Path blocks are not enforced in tabs.", "Block the whole site."}};

 private:
  EventLog& m_log;
};

BlockRule rule(BlockTargetType type, const std::string& value, bool enabled,
               std::optional<std::string> name = {}) {
  BlockRule rule;
  rule.id = BlockUuid::random();
  rule.target = BlockTarget{type, value, std::move(name)};
  rule.enabled = enabled;
  rule.enforcementMode = type == BlockTargetType::domain ? BlockEnforcementMode::domainNetwork
                                                         : BlockEnforcementMode::appFocus;
  return rule;
}

class BlockingScreenModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    live.mode = AppMode::live;
    live.blockingRuleStore = store;
    live.blockingHelperStatusProvider = provider;
    live.domainBlockReconciler = reconciler;
    live.blockStateQueue = blockStateQueue;
    live.blockingDiagnostics = diagnostics;
    live.installDomainBlockHelper = [this](std::function<void(DomainBlockHelperInstallResult)> done) {
      log.add("install");
      installDone = std::move(done);
    };
    // The demo carries the same fakes: it must never call them.
    demo = live;
    demo.mode = AppMode::demo;
    demo.blockingRuleStore = demoStore;

    ScreenContext::Dependencies dependencies;
    dependencies.currentEnvironment = [this] { return showingDemo ? demo : live; };
    dependencies.preferences = std::make_shared<InMemoryPreferencesStore>();
    dependencies.appRegistry = std::make_shared<platform::FakeAppRegistry>(
        std::vector<platform::AppEntry>{{"org.gnome.Fractal", "Fractal", "", {}, "", ""}});
    context = std::make_unique<ScreenContext>(std::move(dependencies));
    model = std::make_unique<BlockingScreenModel>();
    model->setClock(clock);
  }

  void TearDown() override {
    model.reset();
    blockStateQueue->waitForIdle(5000);
    QThreadPool::globalInstance()->waitForDone(5000);
    QCoreApplication::processEvents();
  }

  void show() { model->setContext(context.get()); }
  bool settle() {
    return waitUntil([this] { return context->pendingWork() == 0 && !model->isLoading(); });
  }
  std::vector<BlockListLine> lines() const { return model->rules()->blockList()->lines(); }
  const BlockListLine* line(const QString& title) const {
    for (const auto& candidate : model->rules()->blockList()->lines()) {
      if (candidate.title == title) return &candidate;
    }
    return nullptr;
  }

  EventLog log;
  std::shared_ptr<RecordingBlockingRuleStore> store =
      std::make_shared<RecordingBlockingRuleStore>();
  std::shared_ptr<RecordingBlockingRuleStore> demoStore =
      std::make_shared<RecordingBlockingRuleStore>();
  std::shared_ptr<LoggingStatusProvider> provider = std::make_shared<LoggingStatusProvider>(log);
  std::shared_ptr<FakeReconciler> reconciler = std::make_shared<FakeReconciler>(log);
  std::shared_ptr<FakeDiagnostics> diagnostics = std::make_shared<FakeDiagnostics>(log);
  std::shared_ptr<SerialQueue> blockStateQueue =
      std::make_shared<SerialQueue>(QStringLiteral("kelvra.test-block-state"));
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(1'700'000'000.0);
  std::function<void(DomainBlockHelperInstallResult)> installDone;
  // Chromium is set up but its extension is not connected; Firefox is absent.
  std::shared_ptr<FakeBrowserURLController> tabs = [] {
    using State = BrowserTabScriptingSupport::State;
    auto tabs = std::make_shared<FakeBrowserURLController>();
    tabs->support = {{"Chromium", false, "Browser bridge installed; the extension is not connected.",
                      State::extensionNotConnected},
                     {"Firefox", false, "Not installed.", State::browserNotInstalled}};
    return tabs;
  }();
  // An X11 session: every window is seen.
  std::shared_ptr<FakeWindowTrackingControl> windowTracking = std::make_shared<FakeWindowTrackingControl>(
      WindowTrackingState{platform::FrontWindowBackend::x11, false, true});
  ScreenEnvironment live = [this] {
    ScreenEnvironment environment;
    environment.blockingCapabilities.browserTabs = tabs;
    environment.blockingCapabilities.windowTracking = windowTracking;
    return environment;
  }();
  ScreenEnvironment demo;
  bool showingDemo = false;
  std::unique_ptr<ScreenContext> context;
  std::unique_ptr<BlockingScreenModel> model;
};

TEST_F(BlockingScreenModelTest, LiveLoadsReconcilesAndReloadsThenDiagnoses) {
  store->seed({rule(BlockTargetType::domain, "example.com", true)}, {});
  show();
  EXPECT_FALSE(model->hasLoaded());
  ASSERT_TRUE(settle());
  EXPECT_EQ(log.events(),
            (std::vector<std::string>{"reload", "reconcile", "reload", "diagnostics"}));
  EXPECT_TRUE(model->hasLoaded());
  EXPECT_EQ(model->helper()->symbol(), QStringLiteral("lock.shield.fill"));
  EXPECT_TRUE(model->helper()->showsCard());
  // When it ran, and every check with its result in words.
  EXPECT_EQ(model->diagnostics()->summary(),
            QStringLiteral("Diagnostics ran at 22:13:20 UTC: 1 of 2 checks passed; the others need attention."));
  const auto checks = model->diagnostics()->checks();
  ASSERT_EQ(checks.size(), 2);
  EXPECT_EQ(checks[0].result, QStringLiteral("Passed"));
  EXPECT_EQ(checks[1].result, QStringLiteral("Needs attention"));
  EXPECT_EQ(checks[1].text,
            QStringLiteral("Browser path blocks: Path blocks are not enforced in tabs. Block the whole site."));
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_EQ(lines()[0].badgeText, QStringLiteral("BLOCKED"));
}

// What the rows, the form and the helper card say follows how the front
// window is seen and which browsers are connected, as their change
// notifications tell; no reload is needed.
TEST_F(BlockingScreenModelTest, TextsFollowWhatIsEnforcedNow) {
  store->seed({rule(BlockTargetType::app, "chat", true, "Chat"),
               rule(BlockTargetType::domain, "example.com/videos", true)},
              {});
  show();
  ASSERT_TRUE(settle());
  model->addForm()->setTargetType(QStringLiteral("app"));
  using Backend = platform::FrontWindowBackend;
  const QString seenAlone = QStringLiteral(
      "Only while it runs through XWayland: native Wayland apps are not seen here (Settings, Window "
      "Tracking).");
  struct Case {
    const char* name;
    WindowTrackingState tracking;
    QString badge;
    QString limit;
    QString formNote;
    QString helperText;
  };
  const std::vector<Case> cases = {
      {"X11", {Backend::x11, false, true}, QStringLiteral("BLOCKED"), QString(), QString(),
       QStringLiteral("No website blocks are on. App blocks need no helper: kelvra acts on the app in front.")},
      {"X11 on Wayland", {Backend::x11, true, true}, QStringLiteral("XWAYLAND ONLY"), seenAlone,
       QStringLiteral("On this Wayland desktop kelvra sees only apps that run through XWayland: a native "
                      "Wayland app is not blocked. Settings, Window Tracking, says what it needs."),
       QStringLiteral("No website blocks are on. App blocks need no helper, but on this Wayland desktop kelvra "
                      "sees only apps that run through XWayland: native Wayland apps are not blocked.")},
      {"GNOME before its extension reports", {Backend::gnomeShell, true, false}, QStringLiteral("NOT ENFORCED"),
       QString(),
       QStringLiteral("kelvra cannot see which app is in front on this desktop, so an app block is saved but "
                      "not enforced. Settings, Window Tracking, says what it needs."),
       QStringLiteral("No website blocks are on. App blocks are not enforced: kelvra cannot see which app is in "
                      "front on this desktop (Settings, Window Tracking).")},
      {"sway", {Backend::wlroots, true, true}, QStringLiteral("BLOCKED"), QString(), QString(),
       QStringLiteral("No website blocks are on. App blocks need no helper: kelvra acts on the app in front.")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    windowTracking->setState(c.tracking);
    const auto* chat = line(QStringLiteral("Chat"));
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->badgeText, c.badge);
    EXPECT_EQ(chat->limit, c.limit);
    EXPECT_EQ(model->addForm()->typeNote(), c.formNote);
    EXPECT_EQ(model->helper()->statusText(), c.helperText);
  }

  // Path blocks: whether the browsers connected reach their private windows.
  using State = BrowserTabScriptingSupport::State;
  const auto path = [this] { return line(QStringLiteral("example.com/videos")); };
  EXPECT_EQ(path()->badgeText, QStringLiteral("NOT ENFORCED"));
  EXPECT_TRUE(path()->limit.isEmpty());
  tabs->support = {{"Chromium", true, "Browser bridge connected.", State::connected, false},
                   {"Firefox", true, "Browser bridge connected.", State::connected, true}};
  // The bridge tells on its own thread; the screen follows on the main thread.
  std::thread([this] { tabs->announceChange(); }).join();
  ASSERT_TRUE(waitUntil([&] { return path()->badgeText == QStringLiteral("BLOCKED"); }));
  EXPECT_EQ(path()->limit, QStringLiteral("Also in private windows of Firefox; not in other private windows, nor "
                                          "in browser profiles without the extension."));
  tabs->support[0].privateWindows = true;
  tabs->announceChange();
  EXPECT_TRUE(waitUntil([&] {
    return path()->limit ==
           QStringLiteral(
               "Also in private windows. Not in browser profiles without the extension.");
  }));
}

// The screen listens to what tells it of changes only while it has a
// context, once per environment, and never after it or its context went.
TEST_F(BlockingScreenModelTest, ListensForEnforcementChangesOnlyWhileItHasAContext) {
  using Listeners = std::pair<std::size_t, std::size_t>;  // window tracking, browser tabs
  const auto listening = [this] {
    return Listeners(windowTracking->changeListenerCount(), tabs->changeListenerCount());
  };
  EXPECT_EQ(listening(), Listeners(0, 0));
  show();
  ASSERT_TRUE(settle());
  EXPECT_EQ(listening(), Listeners(1, 1));
  showingDemo = true;
  context->environmentDidChange();
  ASSERT_TRUE(settle());
  EXPECT_EQ(listening(), Listeners(1, 1));
  model->setContext(nullptr);
  EXPECT_EQ(listening(), Listeners(0, 0));

  show();
  ASSERT_TRUE(settle());
  context.reset();
  EXPECT_EQ(listening(), Listeners(0, 0));

  // A change told while a check is on its way to a screen that goes.
  ScreenContext::Dependencies dependencies;
  dependencies.currentEnvironment = [this] { return live; };
  dependencies.preferences = std::make_shared<InMemoryPreferencesStore>();
  context = std::make_unique<ScreenContext>(std::move(dependencies));
  show();
  ASSERT_TRUE(settle());
  tabs->announceChange();
  model.reset();
  EXPECT_EQ(listening(), Listeners(0, 0));
  QCoreApplication::processEvents();
  windowTracking->setState({platform::FrontWindowBackend::none, true, false});
}

// The helper card, by the rules and the helper's state: before the first
// website block it already offers the set-up the diagnostics ask for. Why
// the helper asks for an upgrade is said once, on the card: the header does
// not repeat the reconcile's refusal that says the same.
TEST_F(BlockingScreenModelTest, TheHelperCardOffersWhatItsTextAsksFor) {
  using Install = DomainBlockHelperInstallState;
  const std::string otherAccount =
      "The website blocking helper on this computer was set up by an earlier version of kelvra for "
      "another "
      "account, so this account's website blocks are not applied. Upgrade the helper to give this "
      "account its "
      "own.";
  const QString upgradeFirst = QStringLiteral(
      "No website blocks are on. The website blocking helper should be upgraded before the first "
      "one; upgrade it "
      "now and it applies at once.");
  const QString upgradeNow = QStringLiteral(
      "The website blocking helper should be upgraded before enforcing website blocks.");
  struct Case {
    const char* name;
    bool websiteBlock;
    Install install;
    std::optional<std::string> error;
    bool shows;
    QString action;
    QString tone;
    QString text;
    // Also the reconcile's refusal, as the helper client words it.
    std::optional<std::string> installProblem = std::nullopt;
    QString problem = QString();
  };
  const std::vector<Case> cases = {
      {"nothing to do", false, Install::installed, std::nullopt, false, QString(),
       QStringLiteral("positive"),
       QStringLiteral("No website blocks are on. App blocks need no helper: kelvra acts on the app "
                      "in front.")},
      {"set up before the first block", false, Install::notInstalled, std::nullopt, true,
       QStringLiteral("Set up helper once"), QStringLiteral("warning"),
       QStringLiteral("No website blocks are on. Website blocks reach every browser through a "
                      "helper set up once "
                      "with your administrator password; set it up now and your first website "
                      "block applies at "
                      "once.")},
      {"upgrade before the first block", false, Install::needsUpgrade, std::nullopt, true,
       QStringLiteral("Upgrade helper"), QStringLiteral("warning"), upgradeFirst},
      {"another account's helper before the first block", false, Install::needsUpgrade,
       std::nullopt, true, QStringLiteral("Upgrade helper"), QStringLiteral("warning"),
       upgradeFirst, otherAccount, QString::fromStdString(otherAccount)},
      {"a block waits", true, Install::notInstalled, std::nullopt, true,
       QStringLiteral("Set up helper once"), QStringLiteral("warning"),
       QStringLiteral("Website blocks are on, but system-wide website enforcement needs one-time "
                      "helper setup.")},
      {"a block waits for an upgrade", true, Install::needsUpgrade, std::nullopt, true,
       QStringLiteral("Upgrade helper"), QStringLiteral("warning"), upgradeNow},
      {"a block waits for another account's helper", true, Install::needsUpgrade, std::nullopt,
       true, QStringLiteral("Upgrade helper"), QStringLiteral("warning"), upgradeNow, otherAccount,
       QString::fromStdString(otherAccount)},
      {"ready", true, Install::installed, std::nullopt, true, QString(), QStringLiteral("positive"),
       QStringLiteral(
           "Website blocks are ready. The helper will make blocked websites unviewable until their "
           "switch is turned off.")},
      {"failing", true, Install::installed, "boom", true, QStringLiteral("Repair helper"),
       QStringLiteral("danger"), QStringLiteral("Helper reported a problem: boom")},
  };
  show();
  ASSERT_TRUE(settle());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    store->seed(c.websiteBlock ? std::vector<BlockRule>{rule(BlockTargetType::domain, "example.com", true)}
                               : std::vector<BlockRule>{},
                {});
    provider->status.installState = c.install;
    provider->status.lastErrorDescription = c.error;
    provider->status.installProblem = c.installProblem;
    reconciler->fail(c.installProblem);
    model->refresh();
    ASSERT_TRUE(settle());
    EXPECT_EQ(model->helper()->showsCard(), c.shows);
    EXPECT_EQ(model->helper()->actionTitle(), c.action);
    EXPECT_EQ(model->helper()->tone(), c.tone);
    EXPECT_EQ(model->helper()->statusText(), c.text);
    EXPECT_EQ(model->helper()->problemText(), c.problem);
    // Wherever it speaks of website blocks, it says they hold for the whole computer.
    EXPECT_EQ(model->helper()->machineNote().contains(QStringLiteral("every account on this computer")),
              c.action != QString() || c.websiteBlock);
    EXPECT_EQ(model->syncErrorMessage(), QString());
  }
  // Any other refusal is the header's.
  provider->status.installState = Install::needsUpgrade;
  provider->status.lastErrorDescription.reset();
  provider->status.installProblem = otherAccount;
  reconciler->fail("The hosts file could not be written.");
  model->refresh();
  ASSERT_TRUE(settle());
  EXPECT_EQ(model->helper()->problemText(), QString::fromStdString(otherAccount));
  EXPECT_EQ(model->syncErrorMessage(),
            QStringLiteral("The kelvra domain blocking helper is unavailable: The hosts "
                           "file could not be written."));
  reconciler->fail(std::nullopt);

  // The demo's helper is never set up.
  provider->status.installState = Install::notInstalled;
  provider->status.installProblem.reset();
  demoStore->seed({}, {});
  showingDemo = true;
  context->environmentDidChange();
  ASSERT_TRUE(settle());
  EXPECT_FALSE(model->helper()->showsCard());
}

// A check whose hint names a button comes with that button.
TEST_F(BlockingScreenModelTest, ADiagnosticsRowOffersTheButtonItsHintNames) {
  diagnostics->checks.push_back({"helper-status", "Domain helper connectivity", BlockingDiagnosticSeverity::broken,
                                 "Helper reported an error: boom", "Use Repair helper.",
                                 BlockingDiagnosticAction::repairHelper});
  show();
  ASSERT_TRUE(settle());
  const auto checks = model->diagnostics()->checks();
  ASSERT_EQ(checks.size(), 3);
  EXPECT_TRUE(checks[0].actionTitle.isEmpty());
  EXPECT_TRUE(checks[1].actionTitle.isEmpty());
  EXPECT_EQ(checks[2].actionTitle, QStringLiteral("Repair helper"));
  EXPECT_EQ(checks[2].text,
            QStringLiteral("Domain helper connectivity: Helper reported an error: boom Use Repair helper."));
  model->diagnostics()->installHelper();
  EXPECT_EQ(log.count("install"), 1);
  EXPECT_TRUE(model->diagnostics()->isInstallingHelper());
  installDone({});
  ASSERT_TRUE(settle());
  EXPECT_FALSE(model->diagnostics()->isInstallingHelper());
}

// A new website block without a helper is explained once, by the helper
// card: the row says only that it waits, the header nothing.
TEST_F(BlockingScreenModelTest, AWebsiteBlockWaitsForTheHelperAndSaysSo) {
  provider->status.installState = DomainBlockHelperInstallState::notInstalled;
  reconciler->refuse(PrivilegedDomainBlockHelperClient::notInstalledError());
  show();
  ASSERT_TRUE(settle());
  model->addForm()->editTargetValue(QStringLiteral("example.com"));
  model->addForm()->addBlock();
  ASSERT_TRUE(settle());
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_EQ(lines()[0].badgeText, QStringLiteral("WAITING"));
  EXPECT_EQ(lines()[0].text, QStringLiteral("Switched on; the site stays viewable for now."));
  EXPECT_EQ(model->helper()->actionTitle(), QStringLiteral("Set up helper once"));
  EXPECT_EQ(model->helper()->statusText(),
            QStringLiteral("Website blocks are on, but system-wide website enforcement needs "
                           "one-time helper setup."));
  EXPECT_TRUE(model->errorMessage().isEmpty());
  EXPECT_TRUE(model->syncErrorMessage().isEmpty());
  // An outdated helper refuses with its versions: the card's Upgrade says it.
  provider->status.installState = DomainBlockHelperInstallState::needsUpgrade;
  reconciler->refuse(DomainBlockHelperError::versionMismatch("2", "1"));
  model->refresh();
  ASSERT_TRUE(settle());
  EXPECT_EQ(model->helper()->actionTitle(), QStringLiteral("Upgrade helper"));
  EXPECT_TRUE(model->syncErrorMessage().isEmpty());
  reconciler->fail(std::nullopt);

  // Installed but failing: still waiting, and the card offers a repair.
  provider->status.installState = DomainBlockHelperInstallState::installed;
  provider->status.lastErrorDescription = "Unable to read /etc/kelvra/pf.anchors/com.vantrell.kelvra.";
  model->refresh();
  ASSERT_TRUE(settle());
  EXPECT_EQ(lines()[0].badgeText, QStringLiteral("WAITING"));
  EXPECT_EQ(lines()[0].text, QStringLiteral("Switched on; the site may stay viewable for now."));
  EXPECT_EQ(model->helper()->actionTitle(), QStringLiteral("Repair helper"));
  EXPECT_EQ(model->helper()->tone(), QStringLiteral("danger"));
}

// A block that can do nothing here says so on its row, and only there: a
// website the computer uses itself, an app block no app is tracked by.
TEST_F(BlockingScreenModelTest, ARowSaysWhenItsBlockCanDoNothing) {
  store->seed({rule(BlockTargetType::domain, "nas.local", true),
               rule(BlockTargetType::domain, "example.com", true),
               rule(BlockTargetType::app, "Org.Gnome.Fractal", true, "Chat"),
               rule(BlockTargetType::app, "xcalc", true),
               rule(BlockTargetType::domain, "dev.localhost", true),
               rule(BlockTargetType::domain, "printer.lan", true)},
              {});
  // The computer's own names by the helper's rule, read whether or not a
  // helper is there: without one, such a site is not enforced (no helper
  // would block it), never waiting for one.
  provider->reserved = DomainBlockReservedNames({"NAS.local.", "box"});
  provider->status.installState = DomainBlockHelperInstallState::notInstalled;
  reconciler->refuse(PrivilegedDomainBlockHelperClient::notInstalledError());
  show();
  ASSERT_TRUE(settle());
  const auto notBlocked = [](const char* host) {
    if (QLatin1String(host).endsWith(QLatin1String("localhost"))) {
      return QStringLiteral("Not blocked: %1 is this computer's own address, as every localhost name is.")
          .arg(QLatin1String(host));
    }
    return QStringLiteral("Not blocked: this computer uses %1 itself (a line of /etc/hosts, its own "
                          "name or its package sources), and a website block applies to every "
                          "account.")
        .arg(QLatin1String(host));
  };
  for (const char* host : {"nas.local", "dev.localhost"}) {
    SCOPED_TRACE(host);
    ASSERT_NE(line(QLatin1String(host)), nullptr);
    EXPECT_EQ(line(QLatin1String(host))->badgeText, QStringLiteral("NOT ENFORCED"));
    EXPECT_EQ(line(QLatin1String(host))->text, notBlocked(host));
  }
  EXPECT_EQ(line(QStringLiteral("example.com"))->badgeText, QStringLiteral("WAITING"));

  // Installed, with nothing to write for nas.local (its status never names
  // it); what its last answer left out counts too.
  provider->status.installState = DomainBlockHelperInstallState::installed;
  provider->status.skippedDomains = {"printer.lan"};
  reconciler->fail(std::nullopt);
  model->refresh();
  ASSERT_TRUE(settle());
  for (const char* host : {"nas.local", "dev.localhost", "printer.lan"}) {
    SCOPED_TRACE(host);
    EXPECT_EQ(line(QLatin1String(host))->badgeText, QStringLiteral("NOT ENFORCED"));
    EXPECT_EQ(line(QLatin1String(host))->text, notBlocked(host));
  }
  EXPECT_EQ(line(QStringLiteral("example.com"))->badgeText, QStringLiteral("BLOCKED"));
  EXPECT_EQ(line(QStringLiteral("Chat"))->badgeText, QStringLiteral("NO MATCH"));
  EXPECT_EQ(line(QStringLiteral("Chat"))->text,
            QStringLiteral("Matches no app: the windows of Fractal are tracked as org.gnome.Fractal. "
                           "Remove this block and add Fractal from the suggestions."));
  EXPECT_EQ(line(QStringLiteral("xcalc"))->badgeText, QStringLiteral("BLOCKED"));
  ASSERT_NE(line(QStringLiteral("dev.localhost")), nullptr);
  EXPECT_EQ(line(QStringLiteral("dev.localhost"))->badgeText, QStringLiteral("NOT ENFORCED"));
  EXPECT_TRUE(model->syncErrorMessage().isEmpty());
}

// With a website block and no helper, the helper card explains and offers
// the set-up; the safety card's lines about it point there, without a
// button of their own. A button the card does not offer stays on its line.
TEST_F(BlockingScreenModelTest, TheSetUpIsOfferedOnceOnTheHelperCard) {
  store->seed({rule(BlockTargetType::domain, "example.com", true)}, {});
  provider->status.installState = DomainBlockHelperInstallState::notInstalled;
  reconciler->refuse(PrivilegedDomainBlockHelperClient::notInstalledError());
  const std::vector<std::string> desired{"example.com"};
  diagnostics->checks = {
      BlockingDiagnosticsService::helperStatusCheck(provider->status, desired),
      BlockingDiagnosticsService::desiredStateCheck(provider->status, desired),
      BlockingDiagnosticsService::hostsBlockCheck({}, desired, provider->status),
      {"policy-store", "Policy store", BlockingDiagnosticSeverity::healthy, "Fine.", std::nullopt}};
  show();
  ASSERT_TRUE(settle());
  ASSERT_TRUE(model->helper()->showsCard());
  EXPECT_EQ(model->helper()->actionTitle(), QStringLiteral("Set up helper once"));
  const auto checks = model->diagnostics()->checks();
  ASSERT_EQ(checks.size(), 4);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(checks[i].text.toStdString());
    EXPECT_EQ(checks[i].result, QStringLiteral("Needs attention"));
    EXPECT_TRUE(checks[i].actionTitle.isEmpty());
    EXPECT_TRUE(checks[i].text.endsWith(
        QStringLiteral(". Use Set up helper once on the Website blocking helper card above.")));
    EXPECT_EQ(checks[i].text.count(QStringLiteral("Set up helper once")), 1);
  }
  EXPECT_EQ(checks[1].text,
            QStringLiteral("Domain desired state: Website blocks that are on: example.com. Website "
                           "blocks the helper last applied: none. Use Set up helper once on the "
                           "Website blocking helper card above."));

  // Installed and well, the card offers nothing: a repair a check asks for
  // is offered on its line.
  provider->status.installState = DomainBlockHelperInstallState::installed;
  reconciler->fail(std::nullopt);
  diagnostics->checks = {BlockingDiagnosticsService::desiredStateCheck(provider->status, desired)};
  model->refresh();
  ASSERT_TRUE(settle());
  EXPECT_TRUE(model->helper()->actionTitle().isEmpty());
  ASSERT_EQ(model->diagnostics()->checks().size(), 1);
  EXPECT_EQ(model->diagnostics()->checks()[0].actionTitle, QStringLiteral("Repair helper"));
}

// What "Turn off all blocks" said goes when it stops being true: a block is
// on again; websites left blocked are unblocked; the blocks it could not
// turn off are off.
TEST_F(BlockingScreenModelTest, TheTurnOffLineGoesWhenItsStateEnds) {
  const auto allOff = QStringLiteral("All blocks are off. Websites and apps are viewable again.");
  store->seed({rule(BlockTargetType::domain, "example.com", true)}, {});
  show();
  ASSERT_TRUE(settle());
  model->diagnostics()->turnOffAllBlocks();
  ASSERT_TRUE(settle());
  EXPECT_EQ(model->diagnostics()->bulkActionStatus(), allOff);
  model->addForm()->editTargetValue(QStringLiteral("example.org"));
  model->addForm()->addBlock();
  ASSERT_TRUE(settle());
  ASSERT_NE(line(QStringLiteral("example.org")), nullptr);
  EXPECT_TRUE(model->diagnostics()->bulkActionStatus().isEmpty());

  reconciler->fail("The hosts file could not be written.");
  model->diagnostics()->turnOffAllBlocks();
  ASSERT_TRUE(settle());
  EXPECT_TRUE(model->diagnostics()->bulkActionStatus().endsWith(
      QStringLiteral("the reason is shown at the top.")));
  reconciler->fail(std::nullopt);
  model->refresh();
  ASSERT_TRUE(settle());
  EXPECT_EQ(model->diagnostics()->bulkActionStatus(), allOff);

  const auto id = QString::fromStdString(store->fetchRules(true).front().id.text());
  model->rules()->setRuleEnabled(id, true);
  ASSERT_TRUE(settle());
  EXPECT_TRUE(model->diagnostics()->bulkActionStatus().isEmpty());
  store->beforeCall = [](const std::string& call) {
    if (call.rfind("upsertRule", 0) == 0) throw std::runtime_error("database is locked");
  };
  model->diagnostics()->turnOffAllBlocks();
  ASSERT_TRUE(settle());
  EXPECT_EQ(model->diagnostics()->bulkActionStatus(), QStringLiteral("database is locked"));
  store->beforeCall = nullptr;
  model->rules()->setRuleEnabled(id, false);
  ASSERT_TRUE(settle());
  EXPECT_TRUE(model->diagnostics()->bulkActionStatus().isEmpty());
}

TEST_F(BlockingScreenModelTest, TheDemoNeverReconcilesDiagnosesOrInstalls) {
  demoStore->seed({rule(BlockTargetType::domain, "youtube.com", true, "YouTube")}, {});
  showingDemo = true;
  show();
  ASSERT_TRUE(settle());
  model->helper()->installHelper();
  EXPECT_EQ(model->helper()->setupStatus(),
            QStringLiteral("Demo mode simulates the helper; no system files are changed."));
  EXPECT_FALSE(model->helper()->isInstalling());
  model->diagnostics()->turnOffAllBlocks();
  ASSERT_TRUE(settle());
  EXPECT_EQ(model->diagnostics()->bulkActionStatus(),
            QStringLiteral("All blocks are off. Websites and apps are viewable again."));
  EXPECT_FALSE(model->diagnostics()->isRunningBulkAction());
  model->diagnostics()->runDiagnostics();
  model->refresh();
  ASSERT_TRUE(settle());
  EXPECT_EQ(log.count("reconcile"), 0);
  EXPECT_EQ(log.count("diagnostics"), 0);
  EXPECT_EQ(log.count("install"), 0);
  EXPECT_EQ(model->diagnostics()->summary(),
            QStringLiteral("Blocks are controlled by their switches. Diagnostics can verify helper "
                           "and recovery state."));
  EXPECT_TRUE(store->calls().empty());
}

TEST_F(BlockingScreenModelTest, AddingChecksWhatIsTypedAndClearsTheFormOnlyOnSuccess) {
  show();
  ASSERT_TRUE(settle());
  log.clear();

  model->addForm()->editTargetValue(QStringLiteral(" Example.com/Videos "));
  model->addForm()->editDisplayName(QStringLiteral("   "));
  ASSERT_TRUE(model->addForm()->canAdd());
  model->addForm()->addBlock();
  ASSERT_TRUE(settle());
  EXPECT_TRUE(model->addForm()->targetValue().isEmpty());
  EXPECT_EQ(model->addForm()->targetType(), QStringLiteral("domain"));
  EXPECT_TRUE(model->addForm()->showsPathNotice());
  EXPECT_EQ(model->addForm()->pathNoticeMessage(),
            QStringLiteral("example.com/videos is a path-specific website block. kelvra enforces it in browsers "
                           "connected through the browser bridge, and none is connected now, so this path stays "
                           "viewable. Install the browser bridge in Settings, Web Browsers, and add its extension "
                           "to your browser; or block example.com instead.\nChromium: Browser bridge installed; "
                           "the extension is not connected."));
  EXPECT_EQ(log.count("reconcile"), 0);  // a path block never reaches the hosts file
  ASSERT_NE(line(QStringLiteral("example.com/videos")), nullptr);
  EXPECT_EQ(line(QStringLiteral("example.com/videos"))->badgeText, QStringLiteral("NOT ENFORCED"));
  model->addForm()->dismissPathNotice();

  // The same target again: the store's rules say it exists; the fields stay.
  model->addForm()->editTargetValue(QStringLiteral("example.com/videos"));
  model->addForm()->addBlock();
  ASSERT_TRUE(settle());
  EXPECT_EQ(model->errorMessage(), QStringLiteral("A blocking rule for example.com/videos already "
                                                  "exists. Edit the existing rule instead."));
  EXPECT_EQ(model->addForm()->targetValue(), QStringLiteral("example.com/videos"));

  // Refused by the check before anything is written.
  model->addForm()->setTargetType(QStringLiteral("app"));
  EXPECT_EQ(model->addForm()->valueCaption(), QStringLiteral("App ID or app name"));
  model->addForm()->editTargetValue(QStringLiteral("Some Game"));
  model->addForm()->editDisplayName(QStringLiteral("Games"));
  store->clearCalls();
  model->addForm()->addBlock();
  // Once, under the field, where it goes as the text is mended.
  EXPECT_EQ(model->addForm()->valueError(),
            QStringLiteral("No installed app is called \"Some Game\". Pick one from the "
                           "suggestions or enter its app ID."));
  EXPECT_TRUE(model->errorMessage().isEmpty());
  EXPECT_EQ(model->addForm()->displayName(), QStringLiteral("Games"));
  ASSERT_TRUE(settle());
  EXPECT_TRUE(store->writes().empty());

  // A name of an installed app, and a whole site that is reconciled.
  model->addForm()->editTargetValue(QStringLiteral("fractal"));
  ASSERT_TRUE(waitUntil([this] { return !model->addForm()->valueNote().isEmpty(); }));
  EXPECT_EQ(model->addForm()->valueNote(), QStringLiteral("Blocks org.gnome.fractal"));
  model->addForm()->addBlock();
  ASSERT_TRUE(settle());
  EXPECT_TRUE(model->addForm()->targetValue().isEmpty());
  EXPECT_TRUE(model->addForm()->displayName().isEmpty());
  EXPECT_EQ(model->addForm()->targetType(), QStringLiteral("app"));
  EXPECT_TRUE(model->errorMessage().isEmpty());
  ASSERT_NE(line(QStringLiteral("Games")), nullptr);
  model->addForm()->setTargetType(QStringLiteral("domain"));
  model->addForm()->editTargetValue(QStringLiteral("example.com"));
  model->addForm()->addBlock();
  ASSERT_TRUE(settle());
  EXPECT_EQ(log.count("reconcile"), 1);
}

TEST_F(BlockingScreenModelTest, ASyncErrorStaysUntilAReconcileSucceeds) {
  reconciler->fail("Timed out waiting for the domain blocking helper to apply the request.");
  show();
  ASSERT_TRUE(settle());
  const auto error = QStringLiteral(
      "The kelvra domain blocking helper is unavailable: Timed out waiting for the domain blocking "
      "helper to apply "
      "the request.");
  EXPECT_EQ(model->syncErrorMessage(), error);

  // The installation fails and reloads; the reload does not clear the line.
  model->helper()->installHelper();
  ASSERT_TRUE(waitUntil([this] { return bool(installDone); }));
  // The card says the failure in one sentence; what pkexec printed is kept
  // for its details, and goes with the next try.
  installDone({QStringLiteral("Administrator approval is required to install or update the kelvra "
                              "domain blocking helper."),
               QStringLiteral("Command failed (126): pkexec /bin/sh (install the domain blocking "
                              "helper)\nError executing command as another user: Request dismissed\n")});
  ASSERT_TRUE(settle());
  EXPECT_EQ(model->helper()->setupStatus(),
            QStringLiteral("Administrator approval is required to install or update the kelvra "
                           "domain blocking helper."));
  EXPECT_TRUE(model->helper()->setupDetails().endsWith(QStringLiteral("Request dismissed\n")));
  EXPECT_FALSE(model->helper()->isInstalling());
  EXPECT_EQ(model->syncErrorMessage(), error);

  reconciler->fail(std::nullopt);
  model->refresh();
  ASSERT_TRUE(settle());
  EXPECT_TRUE(model->syncErrorMessage().isEmpty());
}

TEST_F(BlockingScreenModelTest, SuccessTextsWaitForTheReconcile) {
  store->seed({rule(BlockTargetType::domain, "example.com", true)}, {});
  show();
  ASSERT_TRUE(settle());

  auto gate = std::make_shared<Gate>();
  reconciler->before = [gate] { gate->wait(); };
  const int reconciles = log.count("reconcile");
  model->diagnostics()->turnOffAllBlocks();
  ASSERT_TRUE(waitUntil([&] { return log.count("reconcile") == reconciles + 1; }));
  QCoreApplication::processEvents();
  EXPECT_TRUE(model->diagnostics()->bulkActionStatus().isEmpty());
  EXPECT_TRUE(model->diagnostics()->isRunningBulkAction());
  EXPECT_FALSE(lines().at(0).isOn);
  gate->open();
  ASSERT_TRUE(settle());
  EXPECT_EQ(model->diagnostics()->bulkActionStatus(),
            QStringLiteral("All blocks are off. Websites and apps are viewable again."));
  EXPECT_FALSE(model->diagnostics()->isRunningBulkAction());

  reconciler->before = nullptr;
  reconciler->fail("Helper is not installed.");
  model->diagnostics()->turnOffAllBlocks();
  ASSERT_TRUE(settle());
  // The reason once, in the header.
  EXPECT_EQ(model->diagnostics()->bulkActionStatus(),
            QStringLiteral("All blocks are off, but websites could not be unblocked yet: the reason is "
                           "shown at the top."));
  EXPECT_EQ(model->syncErrorMessage(), QStringLiteral("The kelvra domain blocking helper is unavailable: "
                                                      "Helper is not installed."));

  reconciler->fail(std::nullopt);
  auto second = std::make_shared<Gate>();
  reconciler->before = [second] { second->wait(); };
  model->helper()->installHelper();
  ASSERT_TRUE(waitUntil([this] { return bool(installDone); }));
  installDone({});
  ASSERT_TRUE(waitUntil([&] { return log.count("reconcile") == reconciles + 3; }));
  QCoreApplication::processEvents();
  EXPECT_TRUE(model->helper()->isInstalling());
  EXPECT_EQ(model->helper()->setupStatus(),
            QStringLiteral("Your system will ask once for an administrator password so "
                           "kelvra can install its website blocking helper."));
  second->open();
  ASSERT_TRUE(settle());
  EXPECT_FALSE(model->helper()->isInstalling());
  EXPECT_EQ(model->helper()->setupStatus(),
            QStringLiteral(
                "Helper installed. Website blocks now apply without another password prompt."));

  reconciler->before = nullptr;
  reconciler->fail("Helper is not installed.");
  installDone = nullptr;
  model->helper()->installHelper();
  ASSERT_TRUE(waitUntil([this] { return bool(installDone); }));
  installDone({});
  ASSERT_TRUE(settle());
  EXPECT_EQ(model->helper()->setupStatus(),
            QStringLiteral("Helper installed, but website blocks could not be applied yet: the reason "
                           "is shown at the top."));
  EXPECT_EQ(model->syncErrorMessage(), QStringLiteral("The kelvra domain blocking helper is unavailable: "
                                                      "Helper is not installed."));
}

// An installation's message is about the card as that installation left it:
// a reload that changes nothing keeps it, a changed helper takes it away.
TEST_F(BlockingScreenModelTest, AnInstallationsMessageLeavesWhenTheHelperChanges) {
  using Install = DomainBlockHelperInstallState;
  store->seed({rule(BlockTargetType::domain, "example.com", true)}, {});
  provider->status.installState = Install::notInstalled;
  show();
  ASSERT_TRUE(settle());
  const auto refreshed = [this] {
    model->refresh();
    return settle();
  };

  model->helper()->installHelper();
  ASSERT_TRUE(waitUntil([this] { return bool(installDone); }));
  const auto refused = QStringLiteral(
      "Administrator approval is required to install or update the kelvra domain blocking helper.");
  installDone({refused, QStringLiteral("Request dismissed\n")});
  ASSERT_TRUE(settle());
  ASSERT_TRUE(refreshed());
  EXPECT_EQ(model->helper()->setupStatus(), refused);
  provider->status.installState = Install::installed;  // set up from elsewhere
  ASSERT_TRUE(refreshed());
  EXPECT_TRUE(model->helper()->setupStatus().isEmpty());
  EXPECT_TRUE(model->helper()->setupDetails().isEmpty());

  installDone = nullptr;
  model->helper()->installHelper();
  ASSERT_TRUE(waitUntil([this] { return bool(installDone); }));
  installDone({});
  ASSERT_TRUE(settle());
  ASSERT_TRUE(refreshed());
  EXPECT_EQ(model->helper()->setupStatus(),
            QStringLiteral("Helper installed. Website blocks now apply without another password prompt."));
  provider->status.installState = Install::notInstalled;  // removed since
  ASSERT_TRUE(refreshed());
  EXPECT_TRUE(model->helper()->setupStatus().isEmpty());
  EXPECT_EQ(model->helper()->actionTitle(), QStringLiteral("Set up helper once"));
}

TEST_F(BlockingScreenModelTest, AnOlderReloadDoesNotUndoAPendingSwitch) {
  const auto chat = rule(BlockTargetType::app, "chat", true, "Chat");
  store->seed({chat}, {});
  show();
  ASSERT_TRUE(settle());
  ASSERT_TRUE(line(QStringLiteral("Chat"))->isOn);

  auto reloadGate = std::make_shared<Gate>();
  auto writeGate = std::make_shared<Gate>();
  // A failed assertion must not leave the screen's queue waiting forever.
  const auto openGates = qScopeGuard([&] {
    reloadGate->open();
    writeGate->open();
  });
  std::atomic<bool> holding{true};
  store->beforeCall = [&, reloadGate, writeGate](const std::string& call) {
    if (!holding) return;
    if (call == "fetchRules") reloadGate->wait();
    if (call.rfind("upsertRule", 0) == 0) writeGate->wait();
  };
  model->refresh();  // a reload that reads the store before the switch is written
  model->rules()->setRuleEnabled(QString::fromStdString(chat.id.text()), false);
  EXPECT_FALSE(line(QStringLiteral("Chat"))->isOn);
  EXPECT_EQ(line(QStringLiteral("Chat"))->text,
            QStringLiteral("Allowed. Switch on to block it again."));

  const int reconciles = log.count("reconcile");
  reloadGate->open();
  // The reload has been applied once the reconcile it leads to starts (the
  // reload after that waits behind the write, so "not loading" may never come).
  ASSERT_TRUE(waitUntil([&] { return log.count("reconcile") == reconciles + 1; }));
  QCoreApplication::processEvents();
  EXPECT_FALSE(line(QStringLiteral("Chat"))->isOn) << "the reload undid the switch";
  writeGate->open();
  holding = false;
  ASSERT_TRUE(settle());
  EXPECT_FALSE(line(QStringLiteral("Chat"))->isOn);
  EXPECT_FALSE(store->storedRules().at(0).enabled);

  // A change the store refuses springs back with its error.
  store->beforeCall = [](const std::string& call) {
    if (call.rfind("upsertRule", 0) == 0) throw std::runtime_error("database is locked");
  };
  model->rules()->setRuleEnabled(QString::fromStdString(chat.id.text()), true);
  EXPECT_TRUE(line(QStringLiteral("Chat"))->isOn);
  ASSERT_TRUE(settle());
  EXPECT_FALSE(line(QStringLiteral("Chat"))->isOn);
  EXPECT_EQ(model->errorMessage(), QStringLiteral("database is locked"));
}

TEST_F(BlockingScreenModelTest, AResultFromBeforeALiveDemoSwitchIsDropped) {
  store->seed({rule(BlockTargetType::domain, "live.example", true)}, {});
  demoStore->seed({rule(BlockTargetType::domain, "demo.example", true)}, {});
  auto gate = std::make_shared<Gate>();
  store->beforeCall = [gate](const std::string&) { gate->wait(); };
  show();
  ASSERT_TRUE(waitUntil([this] { return !store->calls().empty(); }));

  showingDemo = true;
  context->environmentDidChange();
  gate->open();
  ASSERT_TRUE(settle());
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_EQ(lines()[0].title, QStringLiteral("demo.example"));
  EXPECT_EQ(log.count("reconcile"), 0);
}

TEST_F(BlockingScreenModelTest, GroupsCollapseAndEveryCardSymbolExists) {
  store->seed({rule(BlockTargetType::domain, "example.com", true),
               rule(BlockTargetType::domain, "example.com/a", true),
               rule(BlockTargetType::domain, "news.example.com", false)},
              {});
  show();
  ASSERT_TRUE(settle());
  ASSERT_EQ(lines().size(), 3u);
  EXPECT_EQ(lines()[0].kind, BlockListLine::Kind::parent);
  EXPECT_EQ(lines()[0].nestedCount, 2);
  EXPECT_EQ(lines()[1].title, QStringLiteral("/a"));
  EXPECT_TRUE(lines()[1].isFirstNested);
  EXPECT_TRUE(lines()[2].isLastNested);
  model->rules()->toggleGroupCollapsed(QStringLiteral("example.com"));
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_FALSE(lines()[0].isExpanded);
  model->refresh();
  ASSERT_TRUE(settle());
  EXPECT_EQ(lines().size(), 1u);  // stays collapsed across reloads

  EXPECT_THAT(kit::SymbolIcon::missingSymbols(BlockingScreenModel::symbolNames()),
              ::testing::IsEmpty());
}

TEST(BlockListModelTest, ChangesArriveAsMovesInsertsAndRemovals) {
  BlockListModel model;
  auto make = [](const char* key, bool on = true) {
    BlockListLine line;
    line.key = QString::fromLatin1(key);
    line.title = line.key;
    line.isOn = on;
    return line;
  };
  model.setLines({make("a"), make("b"), make("c")});
  int resets = 0, moves = 0, inserts = 0, removals = 0, changes = 0;
  QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
  QObject::connect(&model, &QAbstractItemModel::rowsMoved, [&] { ++moves; });
  QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] { ++inserts; });
  QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&] { ++removals; });
  QObject::connect(&model, &QAbstractItemModel::dataChanged, [&] { ++changes; });
  model.setLines({make("c"), make("a", false), make("d")});
  ASSERT_EQ(model.rowCount(), 3);
  EXPECT_EQ(model.lines()[0].key, QStringLiteral("c"));
  EXPECT_EQ(model.lines()[1].key, QStringLiteral("a"));
  EXPECT_FALSE(model.lines()[1].isOn);
  EXPECT_EQ(model.lines()[2].key, QStringLiteral("d"));
  EXPECT_EQ(resets, 0);
  EXPECT_EQ(removals, 1);
  EXPECT_EQ(moves, 1);
  EXPECT_EQ(inserts, 1);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(model.data(model.index(1), BlockListModel::IsOnRole), QVariant(false));
}

}  // namespace
}  // namespace kelvra
