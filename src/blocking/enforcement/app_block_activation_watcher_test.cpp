#include "blocking/enforcement/app_block_activation_watcher.h"

#include <gtest/gtest.h>

#include "base/data_access.h"
#include "base/log.h"
#include "blocking/block_uuid.h"
#include "tests/support/temp_dir.h"

namespace kelvra {
namespace {

struct NullPresenter final : AppBlockNoticePresenting {
  int count = 0;
  void present(const AppBlockCandidate&, const AppBlockMatch&, double, AppBlockEnforcementAction) override {
    ++count;
  }
};

TEST(AppBlockActivationWatcher, EvaluatesTheFrontAppOnStartAndEachActivationUntilStopped) {
  DataAccessContext::resetWarningsForTesting();
  std::vector<std::string> lines;
  setLogSinkForTesting([&](LogLevel, const std::string& line) { lines.push_back(line); });
  testing::TempDir dir;
  auto store = std::make_shared<BlockRuleStore>(dir / "blocking-rules.db");
  BlockState state;
  state.target = {BlockTargetType::app, "Game", std::nullopt};
  state.blockedUntil = indefiniteBlockEndDate;
  store->upsertState(state);
  FakeAppBlockController controller;
  NullPresenter presenter;
  ManualClock clock(1700000000.0);
  AppBlockEnforcer enforcer(store, {}, controller, presenter, clock, {});
  FakeFrontApplicationSource source;
  source.front = FrontApplication{std::nullopt, "Game", 7};

  AppBlockActivationWatcher watcher(source, enforcer);
  watcher.start();
  EXPECT_EQ(controller.calls, (std::vector<std::string>{"hide:Game", "activateSelf"}));
  watcher.start();
  EXPECT_EQ(presenter.count, 1);

  clock.advanceSeconds(10);
  source.activate({std::nullopt, std::nullopt, 8});
  source.activate({"Game", "A game", 9});
  EXPECT_EQ(presenter.count, 2);
  watcher.stop();
  clock.advanceSeconds(10);
  source.activate({"Game", "A game", 9});
  EXPECT_EQ(presenter.count, 2);
  EXPECT_EQ(source.subscriberCount(), 0);
  // Desktop activations read the rules in a scope of their own.
  setLogSinkForTesting({});
  for (const auto& line : lines) EXPECT_EQ(line.find("Unscoped data query"), std::string::npos) << line;
}

TEST(AppBlockNoticeTexts, CountdownAndOnOffTexts) {
  EXPECT_EQ(appBlockCountdownText(125), "2m 5s");
  EXPECT_EQ(appBlockCountdownText(59.2), "1m 0s");
  EXPECT_EQ(appBlockCountdownText(0.4), "1s");
  EXPECT_EQ(appBlockCountdownText(10800), "180m 0s");
  EXPECT_EQ(appBlockCountdownText(-3), "0s");

  const auto app = AppBlockCandidate::make("org.example.chat", "", {});
  AppBlockMatch category;
  category.kind = AppBlockMatchKind::category;
  category.category = "Social";
  const auto timed = appBlockNoticeTexts(app, category, 1000, AppBlockEnforcementAction::terminate, 875,
                                         [](double) { return "10:00"; });
  EXPECT_EQ(timed.message, "org.example.chat is blocked for 2m 5s");
  EXPECT_EQ(timed.detail,
            "You opened org.example.chat because its Social category is cooling down. It will become "
            "available at 10:00. kelvra requested the app to quit.");

  AppBlockMatch appMatch;
  appMatch.category = "Social";
  const auto onOff = appBlockNoticeTexts(AppBlockCandidate::make("x", "Chat", {}), appMatch,
                                         indefiniteBlockEndDate, AppBlockEnforcementAction::hide, 0, {});
  EXPECT_EQ(onOff.message, "Chat is blocked");
  EXPECT_EQ(onOff.detail,
            "You opened Chat because its block is on. Turn the block off in kelvra to use it again. "
            "kelvra hid the app so you can switch to something else.");
}

}  // namespace
}  // namespace kelvra
