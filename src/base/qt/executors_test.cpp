#include "base/qt/executors.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <mutex>

#include "base/log.h"
#include "tests/support/event_waits.h"

namespace kelvra {
namespace {

using kelvra::testing::waitUntil;

TEST(ExecutorsTest, SerialQueueRunsInOrderOneAtATime) {
  SerialQueue queue(QStringLiteral("kelvra.test"));
  std::vector<int> order;
  std::atomic<int> running{0};
  std::atomic<int> maxRunning{0};
  // Jobs handed to an executor over the queue's pool line up with the rest.
  BackgroundExecutor onQueue(queue.threadPool());
  for (int i = 0; i < 50; ++i) {
    auto job = [&, i] {
      const int now = ++running;
      maxRunning = std::max(maxRunning.load(), now);
      order.push_back(i);
      --running;
    };
    if (i % 2 == 0) {
      queue.submit(job);
    } else {
      onQueue.submit(job);
    }
  }
  ASSERT_TRUE(queue.waitForIdle(5000));
  ASSERT_EQ(order.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(order[i], i);
  EXPECT_EQ(maxRunning.load(), 1);
}

TEST(ExecutorsTest, JobsCarryTheSubmittersScope) {
  SerialQueue queue(QStringLiteral("kelvra.test-scope"));
  std::string seenInside;
  std::string seenUnscoped;
  DataAccessContext::withScope(DataAccessScope::screen(NavigationDestination::overview), [&] {
    queue.submit([&] { seenInside = describeScope(DataAccessContext::current()); });
  });
  queue.submit([&] { seenUnscoped = describeScope(DataAccessContext::current()); });
  ASSERT_TRUE(queue.waitForIdle(5000));
  EXPECT_EQ(seenInside, "screen:overview");
  EXPECT_EQ(seenUnscoped, "unscoped");

  std::atomic<bool> done{false};
  std::string background;
  BackgroundExecutor executor;
  DataAccessContext::withScope(DataAccessScope::background("menu-bar"), [&] {
    executor.submit([&] {
      background = describeScope(DataAccessContext::current());
      done = true;
    });
  });
  ASSERT_TRUE(waitUntil([&] { return done.load(); }));
  EXPECT_EQ(background, "background:menu-bar");
}

TEST(ExecutorsTest, PostToMainThreadRunsOnTheMainThread) {
  std::atomic<bool> done{false};
  QThread* seen = nullptr;
  std::thread worker([&] {
    postToMainThread([&] {
      seen = QThread::currentThread();
      done = true;
    });
  });
  worker.join();
  ASSERT_TRUE(waitUntil([&] { return done.load(); }));
  EXPECT_EQ(seen, QCoreApplication::instance()->thread());
}

TEST(ExecutorsTest, ThrowingJobIsLoggedAndQueueGoesOn) {
  std::vector<std::string> lines;
  std::mutex mutex;
  setLogSinkForTesting([&](LogLevel, const std::string& line) {
    std::lock_guard lock(mutex);
    lines.push_back(line);
  });
  SerialQueue queue(QStringLiteral("kelvra.test-throw"));
  bool ranAfter = false;
  queue.submit([] { throw std::runtime_error("boom"); });
  queue.submit([&] { ranAfter = true; });
  ASSERT_TRUE(queue.waitForIdle(5000));
  setLogSinkForTesting({});
  EXPECT_TRUE(ranAfter);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "[Executor] Job on kelvra.test-throw failed: boom");
}

}  // namespace
}  // namespace kelvra
