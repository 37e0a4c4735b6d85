#include "blocking/app_blocking_event_processor.h"

#include <gtest/gtest.h>

#include "base/log.h"
#include "tests/support/temp_dir.h"

namespace kelvra {
namespace {

AppBlockingSession session(std::string app, double start = 100, double duration = 30) {
  return AppBlockingSession{std::move(app), start, duration, std::nullopt};
}

TEST(AppBlockingEventResolver, BuildsAppAndCategoryTargets) {
  AppBlockingEventResolver resolver;
  std::vector<std::string> asked;
  resolver.categoryLookup = [&](const std::string& app) -> std::optional<std::string> {
    asked.push_back("primary:" + app);
    throw std::runtime_error("mapping store unavailable");
  };
  resolver.fallbackCategoryLookup = [&](const std::string& app) -> std::optional<std::string> {
    asked.push_back("fallback:" + app);
    if (app == "com.example.editor") return std::string("  Social   Networking ");
    return std::nullopt;
  };
  const auto event = resolver.resolve(session("  Com.Example.Editor\n", 100, 30));
  ASSERT_TRUE(event);
  EXPECT_EQ(event->target, (BlockTarget{BlockTargetType::app, "com.example.editor", std::nullopt}));
  EXPECT_EQ(event->target.displayName, "Com.Example.Editor");
  ASSERT_EQ(event->relatedTargets.size(), 1u);
  EXPECT_EQ(event->relatedTargets[0].value, "social networking");
  EXPECT_EQ(event->relatedTargets[0].displayName, "Social Networking");
  EXPECT_EQ(event->occurredAt, 130);  // the end of the session
  EXPECT_EQ(event->observedDurationSeconds, 30);
  EXPECT_EQ(asked, (std::vector<std::string>{
                       "primary:Com.Example.Editor", "primary:com.example.editor",
                       "fallback:Com.Example.Editor", "fallback:com.example.editor"}));
}

TEST(AppBlockingEventResolver, NamesProtectedAppsAndBlankCategories) {
  AppBlockingEventResolver resolver;
  EXPECT_EQ(resolver.resolve(session("Preview"))->target.value, "Preview");
  EXPECT_TRUE(resolver.resolve(session("Preview"))->relatedTargets.empty());
  EXPECT_FALSE(resolver.resolve(session(" \n")));

  resolver.protectedAppIdentifiers = {"io.kelvra.Kelvra"};
  EXPECT_FALSE(resolver.resolve(session("io.kelvra.Kelvra")));
  resolver.protectedAppIdentifiers = {"io.kelvra.kelvra"};
  EXPECT_FALSE(resolver.resolve(session("IO.Kelvra.Kelvra")));
  resolver.allowProtectedApps = true;
  EXPECT_TRUE(resolver.resolve(session("IO.Kelvra.Kelvra")));

  auto withCategory = session("Preview");
  withCategory.category = "   ";
  EXPECT_THROW(resolver.resolve(withCategory), BlockRuleValidationError);
}

TEST(AppBlockingEventProcessor, EvaluatesLongEnoughSessionsAndLogsFailures) {
  testing::TempDir dir;
  auto store = std::make_shared<BlockRuleStore>(dir / "rules.db");
  BlockRule rule;
  rule.id = BlockUuid::random();
  rule.target = BlockTarget::make(BlockTargetType::category, "Games");
  store->upsertRule(rule);

  AppBlockingEventProcessor processor;
  processor.engine = std::make_shared<BlockPolicyEngine>(store);
  processor.resolver.categoryLookup = [](const std::string&) {
    return std::optional<std::string>("Games");
  };
  EXPECT_FALSE(processor.process(session("Solitaire", 0, 1.99)));
  EXPECT_FALSE(processor.process(session("Solitaire", 0, std::nan(""))));
  const auto decision = processor.process(session("Solitaire", 0, 2.0));
  ASSERT_TRUE(decision);
  EXPECT_EQ(decision->kind, BlockPolicyDecisionKind::allowedAndStartedCooldown);
  EXPECT_EQ(decision->state->target.value, "games");

  std::vector<std::string> lines;
  setLogSinkForTesting([&](LogLevel, const std::string& line) { lines.push_back(line); });
  processor.resolver.categoryLookup = [](const std::string&) {
    return std::optional<std::string>(" ");
  };
  EXPECT_FALSE(processor.process(session("Solitaire", 10, 5)));
  setLogSinkForTesting({});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0],
            "[AppBlockingEventDispatcher] Failed to process app blocking event: A blocking target "
            "for Category "
            "cannot be empty.");
}

TEST(PreferenceGate, BooleanTakenAnythingElseIsOn) {
  InMemoryPreferencesStore preferences;
  EXPECT_TRUE(isPreferenceGateOn(preferences, "gate"));
  preferences.setString("gate", "false");
  EXPECT_TRUE(isPreferenceGateOn(preferences, "gate"));
  preferences.setInt("gate", 0);
  EXPECT_TRUE(isPreferenceGateOn(preferences, "gate"));
  preferences.setBool("gate", false);
  EXPECT_FALSE(isPreferenceGateOn(preferences, "gate"));
  preferences.setBool("gate", true);
  EXPECT_TRUE(isPreferenceGateOn(preferences, "gate"));
}

}  // namespace
}  // namespace kelvra
