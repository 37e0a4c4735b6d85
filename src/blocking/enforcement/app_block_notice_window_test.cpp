#include "blocking/enforcement/app_block_notice_window.h"

#include <gtest/gtest.h>

namespace kelvra {
namespace {

TEST(AppBlockNoticeWindow, CountsDownAndClosesAtTheEnd) {
  ManualClock clock(1000.0);
  AppBlockNoticeWindowController controller(clock);
  AppBlockMatch match;
  controller.show(AppBlockCandidate::make("Game", std::nullopt, {}), match, 1125,
                  AppBlockEnforcementAction::hide);
  ASSERT_TRUE(controller.window());
  EXPECT_TRUE(controller.window()->isVisible());
  EXPECT_TRUE(controller.window()->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(controller.window()->windowTitle(), QStringLiteral("Blocked by kelvra"));
  EXPECT_EQ(controller.messageText(), QStringLiteral("Game is blocked for 2m 5s"));
  EXPECT_TRUE(controller.isCounting());

  clock.advanceSeconds(83);
  controller.tick();
  EXPECT_EQ(controller.messageText(), QStringLiteral("Game is blocked for 42s"));
  clock.advanceSeconds(42);
  controller.tick();
  EXPECT_FALSE(controller.window()->isVisible());
  EXPECT_FALSE(controller.isCounting());

  QWidget* first = controller.window();
  controller.show(AppBlockCandidate::make("Chat", "Chat", {}), match, indefiniteBlockEndDate,
                  AppBlockEnforcementAction::notifyOnly);
  EXPECT_EQ(controller.window(), first);
  EXPECT_EQ(controller.messageText(), QStringLiteral("Chat is blocked"));
  EXPECT_FALSE(controller.isCounting());
  EXPECT_TRUE(controller.detailText().endsWith(QStringLiteral("kelvra is only showing this reminder.")));
}

TEST(AppBlockNoticeWindow, ShowsOutsideNamesAsTheyAreAndWhatTheActionAchieved) {
  ManualClock clock(1000.0);
  AppBlockNoticeWindowController controller(clock);
  // Any X client can name its window class: it must not become markup.
  controller.show(AppBlockCandidate::make("<b>x</b>", "<img src=x>Player", 4242), AppBlockMatch{},
                  indefiniteBlockEndDate, AppBlockEnforcementAction::showCountdownAndHide);
  const auto labels = controller.window()->findChildren<QLabel*>();
  ASSERT_EQ(labels.size(), 2);
  for (const auto* label : labels) EXPECT_EQ(label->textFormat(), Qt::PlainText);
  EXPECT_EQ(controller.messageText(), QStringLiteral("<img src=x>Player is blocked"));
  EXPECT_TRUE(controller.detailText().endsWith(QStringLiteral("kelvra hid the app so you can switch to something else.")));

  controller.setActionPerformed(false);  // the window manager kept it on screen
  EXPECT_TRUE(controller.detailText().endsWith(
      QStringLiteral("kelvra could not hide the app. Switch to something else yourself.")));
  controller.show(AppBlockCandidate::make("game", "Game", 1), AppBlockMatch{}, indefiniteBlockEndDate,
                  AppBlockEnforcementAction::terminate);
  controller.setActionPerformed(false);
  EXPECT_TRUE(controller.detailText().endsWith(QStringLiteral("kelvra could not ask the app to quit. Close it yourself.")));
}

TEST(AppBlockNoticeWindow, StopsCountingWhenTheUserClosesIt) {
  ManualClock clock(1000.0);
  AppBlockNoticeWindowController controller(clock);
  controller.show(AppBlockCandidate::make("Game", std::nullopt, {}), AppBlockMatch{}, 1000 + 3 * 3600,
                  AppBlockEnforcementAction::hide);
  ASSERT_TRUE(controller.isCounting());
  controller.window()->close();  // the window's close button
  controller.tick();
  EXPECT_FALSE(controller.isCounting());
}

}  // namespace
}  // namespace kelvra
