#include "blocking/enforcement/app_block_release_scheduler.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "blocking/block_uuid.h"
#include "blocking/enforcement/app_block_enforcer.h"
#include "blocking/enforcement/app_block_notice_window.h"
#include "blocking/enforcement/app_block_policy_cache.h"
#include "tests/support/event_waits.h"
#include "tests/support/temp_dir.h"

namespace kelvra {
namespace {

// The live pieces around a fake controller: the store, the policy cache that
// follows it, the notice window and the release scheduler on a manual clock.
struct ReleaseWorld {
  testing::TempDir dir;
  std::shared_ptr<BlockRuleStore> store =
      std::make_shared<BlockRuleStore>(dir / "blocking-rules.db");
  std::shared_ptr<SerialQueue> queue =
      std::make_shared<SerialQueue>(QStringLiteral("kelvra.test-app-block-release"));
  ManualClock clock{1700000000.0};
  ManualScheduler scheduler{clock};
  FakeAppBlockController controller;
  AppBlockNoticeWindowController notice{clock};
  AppBlockNoticeWindowPresenter presenter{notice};
  AppBlockEnforcer enforcer{store, {}, controller, presenter, clock, {}};
  AppBlockPolicyCache cache{store, queue};
  AppBlockReleaseScheduler release{enforcer, cache, clock, &scheduler};

  ReleaseWorld() {
    enforcer.setPolicyReader([this] { return cache.snapshot(); });
    cache.start();
    release.start();
  }
  void block(const std::string& app, double until) {
    BlockState state;
    state.target = {BlockTargetType::app, app, std::nullopt};
    state.blockedUntil = until;
    store->upsertState(state);
    settle();
  }
  // The cache has read the change and told the main thread.
  void settle() {
    ASSERT_TRUE(queue->waitForIdle(10000));
    kelvra::testing::pumpFor(20);
  }
  bool noticeShown() const { return notice.window() && notice.window()->isVisible(); }
};

TEST(AppBlockReleaseScheduler, TheNoticeClosesAndTheAppComesBackWhenItsBlockGoes) {
  ReleaseWorld world;
  world.block("org.example.game", indefiniteBlockEndDate);
  ASSERT_TRUE(
      world.enforcer.evaluateFrontmostApp(AppBlockCandidate::make("org.example.game", "Game", 2)));
  ASSERT_TRUE(world.noticeShown());

  // Switched off on the blocking screen (its state loses the block).
  world.store->deleteState(BlockTargetType::app, "org.example.game");
  world.settle();
  EXPECT_FALSE(world.noticeShown());
  EXPECT_EQ(world.controller.calls.back(), "restore:org.example.game");

  // A cooldown changes no row when it ends: the scheduler's timer sees to it.
  world.block("org.example.chat", world.clock.secondsSince1970() + 90);
  world.controller.calls.clear();
  ASSERT_TRUE(
      world.enforcer.evaluateFrontmostApp(AppBlockCandidate::make("org.example.chat", "Chat", 2)));
  world.scheduler.advance(89);
  kelvra::testing::pumpFor(20);
  EXPECT_EQ(world.controller.calls,
            (std::vector<std::string>{"hide:org.example.chat", "activateSelf"}));
  world.scheduler.advance(1);
  ASSERT_TRUE(kelvra::testing::waitUntil(
      [&] { return world.controller.calls.back() == "restore:org.example.chat"; }));

  // Quit brings back whatever is still hidden.
  world.block("org.example.mail", indefiniteBlockEndDate);
  ASSERT_TRUE(
      world.enforcer.evaluateFrontmostApp(AppBlockCandidate::make("org.example.mail", "Mail", 3)));
  ASSERT_TRUE(world.noticeShown());
  world.release.stop();
  EXPECT_EQ(world.controller.calls.back(), "restore:org.example.mail");
  EXPECT_FALSE(world.noticeShown());
}

TEST(AppBlockNoticeWindow, FloatsAtAFixedSizeWithoutTakingTheFocusAndClosesByItsOwnButton) {
  ManualClock clock(1000.0);
  AppBlockNoticeWindowController controller(clock);
  controller.show(AppBlockCandidate::make("Game", std::nullopt, {}), AppBlockMatch{},
                  indefiniteBlockEndDate, AppBlockEnforcementAction::hide);
  auto* window = controller.window();
  ASSERT_TRUE(window && window->isVisible());
  EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_EQ(window->minimumSize(), window->maximumSize());
  EXPECT_EQ(window->width(), AppBlockNoticeWindowController::kWidth);
  controller.setColors({QColor(0x10, 0x10, 0x10), QColor(0xee, 0xee, 0xee),
                        QColor(0xaa, 0xaa, 0xaa), QColor(0x10, 0x10, 0x10),
                        QColor(0x20, 0x20, 0x20), QColor(0x30, 0x30, 0x30)});
  EXPECT_TRUE(window->styleSheet().contains(QStringLiteral("#101010")));
  controller.setHidePlace(AppBlockHidePlace::scratchpad);
  EXPECT_TRUE(controller.detailText().contains(QStringLiteral("scratchpad")));
  controller.closeButton()->click();
  EXPECT_FALSE(window->isVisible());
}

}  // namespace
}  // namespace kelvra
