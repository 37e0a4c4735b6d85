#include "base/change_listeners.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/support/gate.h"

namespace kelvra {
namespace {

TEST(ChangeListenersTest, NotifiesTheListenersPresentUntilTheyAreRemoved) {
  ChangeListeners listeners;
  int first = 0;
  int second = 0;
  const auto a = listeners.add([&] { ++first; });
  const auto b = listeners.add([&] { ++second; });
  listeners.notify();
  listeners.remove(a);
  listeners.remove(a);
  listeners.remove(0);
  listeners.notify();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  EXPECT_EQ(listeners.size(), 1u);
  listeners.remove(b);
  EXPECT_EQ(listeners.size(), 0u);
}

// An owner removes its listener and goes: a call under way on another
// thread must have ended by then.
TEST(ChangeListenersTest, RemoveWaitsForACallUnderWay) {
  ChangeListeners listeners;
  testing::Gate entered;
  testing::Gate release;
  std::atomic<bool> running = false;
  const auto id = listeners.add([&] {
    running = true;
    entered.open();
    release.wait();
    running = false;
  });
  std::thread notifier([&] { listeners.notify(); });
  entered.wait();
  std::atomic<bool> removed = false;
  bool runningAfterRemove = true;
  std::thread owner([&] {
    listeners.remove(id);
    runningAfterRemove = running;
    removed = true;
  });
  // The owner cannot be done while the call waits.
  std::this_thread::yield();
  EXPECT_FALSE(removed);
  release.open();
  owner.join();
  notifier.join();
  EXPECT_FALSE(runningAfterRemove);
  listeners.notify();
  EXPECT_EQ(listeners.size(), 0u);
}

}  // namespace
}  // namespace kelvra
