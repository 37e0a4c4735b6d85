#include <gtest/gtest.h>

#include <QSignalSpy>

#include "base/clock.h"
#include "base/preferences.h"
#include "ui/kit/ticker/ticker_controller.h"
#include "ui/kit/ticker/ticker_offset.h"

namespace kelvra::kit {
namespace {

TEST(TickerOffsetTest, StandsStillWhenTheContentFits) {
  EXPECT_FALSE(tickerNeedsScroll(300, 500));
  EXPECT_FALSE(tickerNeedsScroll(0, -10));
  EXPECT_EQ(tickerOffset(10, 35, 0, 300, 500), 0);
  EXPECT_EQ(tickerOffset(10, 35, 0, 500, 500), 0);
}

TEST(TickerOffsetTest, LoopsOverTheContentWidth) {
  EXPECT_DOUBLE_EQ(tickerOffset(10, 35, 0, 800, 500), -350);
  EXPECT_DOUBLE_EQ(tickerOffset(24, 35, 0, 800, 500), -40);
  EXPECT_DOUBLE_EQ(tickerOffset(0, 35, 350, 800, 500), -350);
  EXPECT_DOUBLE_EQ(tickerFoldedOffset(24, 35, 0, 800), 40);
  // A zero width folds over 1, never dividing by zero.
  EXPECT_DOUBLE_EQ(tickerFoldedOffset(0.5, 3, 0, 0), 0.5);
}

struct TickerWorld {
  ManualClock clock{1000.0};
  TickerController ticker{clock};
  TickerWorld(double contentWidth, double availableWidth) {
    ticker.setSpeed(35);
    ticker.setContentWidth(contentWidth);
    ticker.setAvailableWidth(availableWidth);
    ticker.appear();
  }
};

// The pointer over it (pausing on) or its view off screen: it stops where it
// is, the time stopped does not count, and it resumes from there.
TEST(TickerControllerTest, AStopKeepsThePlaceAndResumesFromIt) {
  const struct {
    const char* name;
    void (*stop)(TickerController&);
    void (*resume)(TickerController&);
  } cases[] = {
      {"hover", [](TickerController& t) { t.setHovering(true); },
       [](TickerController& t) { t.setHovering(false); }},
      {"off screen",
       [](TickerController& t) {
         t.setActive(false);
         // A pointer passing over a hidden ticker changes nothing.
         t.setHovering(true);
         t.setHovering(false);
       },
       [](TickerController& t) { t.setActive(true); }},
  };
  for (const auto& c : cases) {
    TickerWorld world(800, 500);
    world.ticker.setPauseOnHover(true);
    world.clock.advanceSeconds(10);
    world.ticker.advance();
    EXPECT_DOUBLE_EQ(world.ticker.offset(), -350) << c.name;
    EXPECT_TRUE(world.ticker.running()) << c.name;

    c.stop(world.ticker);
    EXPECT_FALSE(world.ticker.running()) << c.name;
    world.clock.advanceSeconds(3600);
    world.ticker.advance();
    EXPECT_DOUBLE_EQ(world.ticker.offset(), -350) << c.name;

    c.resume(world.ticker);
    EXPECT_TRUE(world.ticker.running()) << c.name;
    EXPECT_DOUBLE_EQ(world.ticker.offset(), -350) << c.name;
    world.clock.advanceSeconds(2);
    world.ticker.advance();
    EXPECT_DOUBLE_EQ(world.ticker.offset(), -420) << c.name;
  }
}

TEST(TickerControllerTest, ANewSpeedGoesOnFromThePlaceReached) {
  TickerWorld world(800, 500);
  world.clock.advanceSeconds(10);
  world.ticker.setSpeed(70);
  world.ticker.advance();
  EXPECT_DOUBLE_EQ(world.ticker.offset(), -350);
  world.clock.advanceSeconds(1);
  world.ticker.advance();
  EXPECT_DOUBLE_EQ(world.ticker.offset(), -420);
}

TEST(TickerControllerTest, WithoutPausingHoverDoesNotMoveTheText) {
  TickerWorld world(800, 500);
  world.ticker.setPauseOnHover(false);
  world.clock.advanceSeconds(10);
  world.ticker.setHovering(true);
  EXPECT_DOUBLE_EQ(world.ticker.offset(), -350);
  EXPECT_TRUE(world.ticker.running());
  world.clock.advanceSeconds(4);
  world.ticker.setHovering(false);
  EXPECT_DOUBLE_EQ(world.ticker.offset(), -490);
  world.clock.advanceSeconds(1);
  world.ticker.advance();
  EXPECT_DOUBLE_EQ(world.ticker.offset(), -525);
}

TEST(TickerControllerTest, FittingContentNeverRuns) {
  TickerWorld world(300, 500);
  world.clock.advanceSeconds(30);
  world.ticker.advance();
  EXPECT_FALSE(world.ticker.needsScroll());
  EXPECT_FALSE(world.ticker.running());
  EXPECT_EQ(world.ticker.offset(), 0);
}

TEST(TickerControllerTest, PreferencesDefaultToOn) {
  InMemoryPreferencesStore preferences;
  EXPECT_TRUE(TickerController::autoScrollPreference(preferences));
  EXPECT_TRUE(TickerController::pauseOnHoverPreference(preferences));
  preferences.setBool("insightTickerAutoScroll", false);
  preferences.setBool("insightTickerPauseOnHover", false);
  EXPECT_FALSE(TickerController::autoScrollPreference(preferences));
  EXPECT_FALSE(TickerController::pauseOnHoverPreference(preferences));
}

}  // namespace
}  // namespace kelvra::kit
