#include "app/data_refresh_scheduler.h"

#include <gtest/gtest.h>

#include "tests/support/event_waits.h"

namespace kelvra {
namespace {

using kelvra::testing::pumpFor;
using kelvra::testing::waitUntil;

using namespace std::chrono_literals;

// Delays are scaled down 100-fold; the order of events is what is tested.
struct Fixture {
  int refreshes = 0;
  bool active = true;
  DataRefreshScheduler scheduler{[this] { ++refreshes; }, [this] { return active; }, {15ms, 20ms}};
};

TEST(DataRefreshSchedulerTest, BurstOfSessionsGivesOneRefreshAfterTheLast) {
  Fixture f;
  // No events run between the calls, so only the restart can explain one refresh.
  f.scheduler.sessionRecorded();
  f.scheduler.sessionRecorded();
  f.scheduler.sessionRecorded();
  EXPECT_EQ(f.refreshes, 0);
  ASSERT_TRUE(waitUntil([&] { return f.refreshes > 0; }));
  pumpFor(40);
  EXPECT_EQ(f.refreshes, 1);
}

TEST(DataRefreshSchedulerTest, InactiveSessionsRefreshOnceAfterActivation) {
  Fixture f;
  f.active = false;
  f.scheduler.sessionRecorded();
  f.scheduler.sessionRecorded();
  pumpFor(40);
  EXPECT_EQ(f.refreshes, 0);
  EXPECT_TRUE(f.scheduler.pendingWhileInactive());
  f.active = true;
  f.scheduler.applicationBecameActive();
  f.scheduler.applicationBecameActive();  // nothing more is owed
  ASSERT_TRUE(waitUntil([&] { return f.refreshes > 0; }));
  pumpFor(40);
  EXPECT_EQ(f.refreshes, 1);
  EXPECT_FALSE(f.scheduler.pendingWhileInactive());
}

TEST(DataRefreshSchedulerTest, PeriodicLoopFlagsWhileInactiveAndCancels) {
  Fixture f;
  f.scheduler.startPeriodicDataRefresh(10ms);
  EXPECT_EQ(f.refreshes, 0);  // the first tick is one interval away
  ASSERT_TRUE(waitUntil([&] { return f.refreshes >= 2; }));
  f.active = false;
  const int before = f.refreshes;
  ASSERT_TRUE(waitUntil([&] { return f.scheduler.pendingWhileInactive(); }));
  EXPECT_EQ(f.refreshes, before);
  f.scheduler.cancelAll();
  EXPECT_FALSE(f.scheduler.isPeriodicRunning());
}

// A window left on screen beside other work refreshes on the loop; hidden
// or minimised it owes one refresh, which runs once it is shown again.
TEST(DataRefreshSchedulerTest, TheLoopRefreshesAShownWindowAndAHiddenOneOwesOne) {
  Fixture f;
  bool shown = true;
  f.active = false;
  f.scheduler.setIsShown([&] { return shown; });
  f.scheduler.sessionRecorded();  // inactive: owed
  f.scheduler.startPeriodicDataRefresh(10ms);
  ASSERT_TRUE(waitUntil([&] { return f.refreshes >= 2; }));
  EXPECT_FALSE(f.scheduler.pendingWhileInactive()) << "the loop's refresh took in what was owed";

  shown = false;
  ASSERT_TRUE(waitUntil([&] { return f.scheduler.pendingWhileInactive(); }));
  f.scheduler.cancelAll();
  const int hidden = f.refreshes;
  shown = true;
  f.scheduler.windowShown();
  f.scheduler.windowShown();  // nothing more is owed
  ASSERT_TRUE(waitUntil([&] { return f.refreshes > hidden; }));
  pumpFor(40);
  EXPECT_EQ(f.refreshes, hidden + 1);
}

}  // namespace
}  // namespace kelvra
