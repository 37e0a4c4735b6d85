#include "blocking/enforcement/app_block_enforcer.h"

#include <gtest/gtest.h>

#include "blocking/block_uuid.h"
#include "tests/support/temp_dir.h"

namespace kelvra {
namespace {

struct RecordingPresenter final : AppBlockNoticePresenting {
  std::vector<std::string> shown;
  std::vector<bool> outcomes;
  int withdrawn = 0;
  std::optional<AppBlockHidePlace> place;
  void present(const AppBlockCandidate& app, const AppBlockMatch&, double,
               AppBlockEnforcementAction) override {
    shown.push_back(app.identifier);
  }
  void actionFinished(bool didPerformAction) override { outcomes.push_back(didPerformAction); }
  void setHidePlace(AppBlockHidePlace hidePlace) override { place = hidePlace; }
  void withdraw() override { ++withdrawn; }
};

class AppBlockEnforcerTest : public ::testing::Test {
 protected:
  testing::TempDir dir;
  std::shared_ptr<BlockRuleStore> store = std::make_shared<BlockRuleStore>(dir / "blocking-rules.db");
  FakeAppBlockController controller;
  RecordingPresenter presenter;
  ManualClock clock{1700000000.0};
  std::map<std::string, std::string> categories;
  int categoryLookups = 0;

  AppBlockEnforcer make(AppBlockEnforcer::Settings settings = {}) {
    AppBlockCategoryResolver resolver;
    resolver.categoryForApp = [this](const std::string& app) -> std::optional<std::string> {
      ++categoryLookups;
      if (app == "broken") throw std::runtime_error("mapping store unreadable");
      const auto found = categories.find(app);
      if (found == categories.end()) return std::nullopt;
      return found->second;
    };
    return AppBlockEnforcer(store, resolver, controller, presenter, clock, settings);
  }

  void block(BlockTargetType type, const std::string& value, double until,
             std::optional<BlockEnforcementMode> mode = BlockEnforcementMode::appFocus) {
    BlockTarget target{type, value, std::nullopt};
    BlockState state;
    state.target = target;
    state.blockedUntil = until;
    state.updatedAt = 1;
    if (mode) {
      BlockRule rule;
      rule.id = BlockUuid::random();
      rule.target = target;
      rule.enforcementMode = *mode;
      store->upsertRule(rule);
      state.ruleID = rule.id;
    }
    store->upsertState(state);
  }
};

TEST_F(AppBlockEnforcerTest, AppBlockWinsAndActsOnceThenThrottles) {
  block(BlockTargetType::app, "org.example.game", indefiniteBlockEndDate);
  block(BlockTargetType::category, "games", 1700000100);
  categories["Org.Example.Game"] = "Games";
  auto enforcer = make();
  const auto app = AppBlockCandidate::make(" Org.Example.Game ", "Game", 42);
  const auto result = enforcer.evaluateFrontmostApp(app);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->match.kind, AppBlockMatchKind::app);
  EXPECT_EQ(result->match.target.value, "org.example.game");
  EXPECT_EQ(result->match.category, "Games");
  EXPECT_EQ(result->blockedUntil, indefiniteBlockEndDate);
  EXPECT_TRUE(result->didPerformAction);
  EXPECT_EQ(controller.calls, (std::vector<std::string>{"hide:Org.Example.Game", "activateSelf"}));
  EXPECT_EQ(presenter.shown.size(), 1u);

  const auto audit = store->fetchAuditEvents(10);
  ASSERT_FALSE(audit.empty());
  EXPECT_EQ(audit[0].message, "App block enforcement applied");
  EXPECT_EQ(audit[0].kind, BlockAuditEventKind::blockDenied);
  EXPECT_EQ(audit[0].metadata.at("blockedUntil"), "253402300799.0");
  EXPECT_EQ(audit[0].metadata.at("action"), "showCountdownAndHide");
  EXPECT_EQ(audit[0].metadata.at("matchKind"), "app");

  clock.advanceSeconds(4.9);
  const auto throttled = enforcer.evaluateFrontmostApp(app);
  ASSERT_TRUE(throttled);
  EXPECT_TRUE(throttled->wasThrottled);
  EXPECT_FALSE(throttled->didPerformAction);
  EXPECT_EQ(presenter.shown.size(), 1u);
  clock.advanceSeconds(0.1);
  EXPECT_FALSE(enforcer.evaluateFrontmostApp(app)->wasThrottled);
  EXPECT_EQ(presenter.shown.size(), 2u);
}

TEST_F(AppBlockEnforcerTest, CategoryMatchNormalisesTheName) {
  block(BlockTargetType::category, "social media", indefiniteBlockEndDate);
  categories["Chat"] = "  Social   Media ";
  auto enforcer = make();
  const auto result = enforcer.evaluateFrontmostApp(AppBlockCandidate::make("broken", "Chat", {}));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->match.kind, AppBlockMatchKind::category);
  EXPECT_EQ(result->match.target.displayName, "Social Media");
}

TEST_F(AppBlockEnforcerTest, WhatIsNeverEnforced) {
  block(BlockTargetType::app, "monitor.app", indefiniteBlockEndDate, BlockEnforcementMode::monitorOnly);
  block(BlockTargetType::app, "org.gnome.Nautilus", indefiniteBlockEndDate, std::nullopt);
  block(BlockTargetType::app, "Firefox", indefiniteBlockEndDate);
  auto enforcer = make();
  EXPECT_FALSE(enforcer.evaluateFrontmostApp(AppBlockCandidate::make("monitor.app", {}, {})));
  EXPECT_FALSE(enforcer.evaluateFrontmostApp(AppBlockCandidate::make("org.gnome.Nautilus", {}, {})));
  EXPECT_FALSE(enforcer.evaluateFrontmostApp(AppBlockCandidate::make("x", "gnome-terminal", {})));
  EXPECT_FALSE(enforcer.evaluateFrontmostApp(AppBlockCandidate::make("firefox", {}, {})));  // case kept
  EXPECT_TRUE(enforcer.evaluateFrontmostApp(AppBlockCandidate::make("Firefox", {}, {})));

  AppBlockEnforcer::Settings allow;
  allow.allowProtectedApps = true;
  EXPECT_TRUE(make(allow).evaluateFrontmostApp(AppBlockCandidate::make("org.gnome.Nautilus", {}, {})));

  AppBlockEnforcer::Settings off;
  off.enabled = false;
  EXPECT_FALSE(make(off).evaluateFrontmostApp(AppBlockCandidate::make("Firefox", {}, {})));
}

// An application without a desktop entry is tracked by its window's class
// (xcalc's window: instance "xcalc", class "XCalc"); a block names it by
// either WM_CLASS part in any letter case. An application with an entry is
// named by its ID alone.
TEST_F(AppBlockEnforcerTest, AClassOnlyAppMatchesEitherClassNameWithoutCase) {
  block(BlockTargetType::app, "xcalc", indefiniteBlockEndDate);
  block(BlockTargetType::app, "st-256color", indefiniteBlockEndDate);
  block(BlockTargetType::app, "navigator", indefiniteBlockEndDate);
  auto enforcer = make();
  const auto classOnly = [](const std::string& identifier, std::vector<std::string> names) {
    auto app = AppBlockCandidate::make(identifier, identifier, {});
    app.windowClassNames = std::move(names);
    return app;
  };
  struct Case {
    const char* name;
    AppBlockCandidate app;
    std::optional<std::string> blockedBy;
  };
  const Case cases[] = {
      {"by its class, another case", classOnly("XCalc", {"xcalc", "XCalc"}), "xcalc"},
      {"by its instance", classOnly("St", {"st-256color", "St"}), "st-256color"},
      {"only what the window says", classOnly("XClock", {"xclock", "XClock"}), std::nullopt},
      // Firefox's window (instance Navigator) is tracked by its entry's ID.
      {"an app with an entry", AppBlockCandidate::make("firefox-esr", "Firefox ESR", {}), std::nullopt},
  };
  for (const auto& c : cases) {
    const auto result = enforcer.evaluateFrontmostApp(c.app);
    EXPECT_EQ(result.has_value(), c.blockedBy.has_value()) << c.name;
    if (result && c.blockedBy) {
      EXPECT_EQ(result->match.activeBlock.state.target.value, *c.blockedBy) << c.name;
    }
  }
  EXPECT_EQ(controller.calls, (std::vector<std::string>{"hide:XCalc", "activateSelf", "hide:St", "activateSelf"}));
}

TEST_F(AppBlockEnforcerTest, ActionsAndControllerFailures) {
  block(BlockTargetType::app, "Firefox", indefiniteBlockEndDate);
  AppBlockEnforcer::Settings notify;
  notify.action = AppBlockEnforcementAction::notifyOnly;
  auto result = make(notify).evaluateFrontmostApp(AppBlockCandidate::make("Firefox", {}, {}));
  EXPECT_TRUE(result->didPerformAction);
  EXPECT_TRUE(controller.calls.empty());

  controller.hideAnswer = false;
  result = make().evaluateFrontmostApp(AppBlockCandidate::make("Firefox", {}, {}));
  EXPECT_FALSE(result->didPerformAction);
  EXPECT_FALSE(result->errorDescription);
  EXPECT_EQ(controller.calls, (std::vector<std::string>{"hide:Firefox", "activateSelf"}));

  controller.calls.clear();
  controller.failure = "no display";
  AppBlockEnforcer::Settings quit;
  quit.action = AppBlockEnforcementAction::terminate;
  auto quitter = make(quit);
  result = quitter.evaluateFrontmostApp(AppBlockCandidate::make("Firefox", {}, {}));
  EXPECT_EQ(result->errorDescription, "no display");
  EXPECT_EQ(store->fetchAuditEvents(1)[0].metadata.at("error"), "no display");
  EXPECT_TRUE(quitter.evaluateFrontmostApp(AppBlockCandidate::make("Firefox", {}, {}))->wasThrottled);
}

TEST_F(AppBlockEnforcerTest, PreferencesAreReadStrictly) {
  InMemoryPreferencesStore preferences;
  EXPECT_EQ(AppBlockEnforcer::configuredAction(preferences), AppBlockEnforcementAction::showCountdownAndHide);
  preferences.setString("appCategoryBlockEnforcementAction", "Hide");
  EXPECT_EQ(AppBlockEnforcer::configuredAction(preferences), AppBlockEnforcementAction::showCountdownAndHide);
  preferences.setString("appCategoryBlockEnforcementAction", "terminate");
  EXPECT_EQ(AppBlockEnforcer::configuredAction(preferences), AppBlockEnforcementAction::terminate);
  preferences.setString("appCategoryBlockEnforcementEnabled", "no");
  EXPECT_TRUE(AppBlockEnforcer::isEnforcementEnabled(preferences));
  preferences.setBool("appCategoryBlockEnforcementEnabled", false);
  EXPECT_FALSE(AppBlockEnforcer::settingsFromPreferences(preferences).enabled);
}

TEST_F(AppBlockEnforcerTest, ReadsRulesAndWritesAuditThroughTheLiveHooks) {
  block(BlockTargetType::app, "org.example.game", indefiniteBlockEndDate);
  AppBlockPolicySnapshot policy{store->fetchRules(true), store->fetchStates()};
  // A store nobody can open: the evaluation must not touch it.
  store = std::make_shared<BlockRuleStore>(dir / "missing/folder/blocking-rules.db");
  auto enforcer = make();
  enforcer.setPolicyReader([&] { return policy; });
  std::vector<BlockAuditEvent> audit;
  enforcer.setAuditWriter([&](const BlockAuditEvent& event) { audit.push_back(event); });
  controller.hideAnswer = false;  // the window manager refused

  const auto result = enforcer.evaluateFrontmostApp(AppBlockCandidate::make("org.example.game", "Game", 7));
  ASSERT_TRUE(result);
  EXPECT_FALSE(result->didPerformAction);
  EXPECT_EQ(presenter.outcomes, std::vector<bool>{false});
  ASSERT_EQ(audit.size(), 1u);
  EXPECT_EQ(audit[0].metadata.at("appDisplayName"), "Game");
  EXPECT_EQ(audit[0].metadata.at("didPerformAction"), "false");

  // Another app, and no category block in force: the mapping database is not asked.
  categoryLookups = 0;
  EXPECT_FALSE(enforcer.evaluateFrontmostApp(AppBlockCandidate::make("org.example.mail", "Mail", 8)));
  EXPECT_EQ(categoryLookups, 0);

  policy.states.clear();  // switched off: the next copy has no block
  clock.advanceSeconds(10);
  EXPECT_FALSE(enforcer.evaluateFrontmostApp(AppBlockCandidate::make("org.example.game", "Game", 7)));
}

// What an app block hid comes back once no block holds the app, and only
// then; the notice goes with its own block.
TEST_F(AppBlockEnforcerTest, BringsBackWhatItHidOnceNoBlockHoldsTheApp) {
  controller.place = AppBlockHidePlace::scratchpad;
  block(BlockTargetType::app, "org.example.game", indefiniteBlockEndDate);
  block(BlockTargetType::category, "games", 1700000100);
  categories["org.example.game"] = "Games";
  block(BlockTargetType::app, "org.example.chat", 1700000050);
  auto enforcer = make();
  int scheduleChanges = 0;
  enforcer.setReleaseChanged([&] { ++scheduleChanges; });
  const auto game = AppBlockCandidate::make("org.example.game", "Game", 2);
  const auto chat = AppBlockCandidate::make("org.example.chat", "Chat", 2);
  ASSERT_TRUE(enforcer.evaluateFrontmostApp(game));
  ASSERT_TRUE(enforcer.evaluateFrontmostApp(chat));
  // The notice learnt where hidden apps go, and sway was asked once to float it.
  EXPECT_EQ(presenter.place, AppBlockHidePlace::scratchpad);
  EXPECT_EQ(controller.preparedNoticeTitles, std::vector<std::string>{"Blocked by kelvra"});
  EXPECT_EQ(enforcer.hiddenApps().size(), 2u);
  EXPECT_EQ(enforcer.nextRelease(), 1700000050);  // chat's cooldown; game's block has no end
  EXPECT_EQ(scheduleChanges, 2);

  // Game's own block is switched off, but its category's still holds it.
  store->deleteState(BlockTargetType::app, "org.example.game");
  controller.calls.clear();
  enforcer.releaseEndedBlocks();
  EXPECT_TRUE(controller.calls.empty());
  EXPECT_EQ(enforcer.nextRelease(), 1700000050);
  EXPECT_EQ(presenter.withdrawn, 0);  // the notice names chat's block, still on

  // Chat's cooldown runs out: chat comes back and its notice goes.
  clock.advanceSeconds(50);
  enforcer.releaseEndedBlocks();
  EXPECT_EQ(controller.calls, std::vector<std::string>{"restore:org.example.chat"});
  EXPECT_EQ(presenter.withdrawn, 1);
  EXPECT_EQ(enforcer.nextRelease(), 1700000100);  // the category block behind game

  // Quit brings back the rest.
  enforcer.releaseAll();
  EXPECT_EQ(controller.calls.back(), "restore:org.example.game");
  EXPECT_TRUE(enforcer.hiddenApps().empty());
  EXPECT_FALSE(enforcer.nextRelease());
}

TEST_F(AppBlockEnforcerTest, OnlyAHideIsUndone) {
  block(BlockTargetType::app, "org.example.game", indefiniteBlockEndDate);
  for (auto action :
       {AppBlockEnforcementAction::terminate, AppBlockEnforcementAction::notifyOnly}) {
    AppBlockEnforcer::Settings settings;
    settings.action = action;
    auto enforcer = make(settings);
    ASSERT_TRUE(
        enforcer.evaluateFrontmostApp(AppBlockCandidate::make("org.example.game", "Game", 2)));
    EXPECT_TRUE(enforcer.hiddenApps().empty());
  }
  // A hide the window manager refused hid nothing to bring back.
  controller.hideAnswer = false;
  auto enforcer = make();
  ASSERT_TRUE(
      enforcer.evaluateFrontmostApp(AppBlockCandidate::make("org.example.game", "Game", 2)));
  EXPECT_TRUE(enforcer.hiddenApps().empty());
  // The block is removed: the notice goes, and nothing is restored.
  store->deleteState(BlockTargetType::app, "org.example.game");
  controller.calls.clear();
  enforcer.releaseEndedBlocks();
  EXPECT_TRUE(controller.calls.empty());
  EXPECT_EQ(presenter.withdrawn, 1);
}

}  // namespace
}  // namespace kelvra
