#include "blocking/enforcement/queued_domain_block_reconciler.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace kelvra {
namespace {

// Holds its first run until the test releases it.
class HeldReconciler final : public DomainBlockReconciling {
 public:
  DomainBlockHelperApplyResult reconcile(double now) override {
    std::unique_lock lock(mutex);
    times.push_back(now);
    changed.notify_all();
    changed.wait(lock, [this] { return released; });
    if (fail) throw std::runtime_error("helper unavailable");
    return {};
  }
  void waitForRuns(std::size_t count) {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return times.size() >= count; });
  }
  void release() {
    std::lock_guard lock(mutex);
    released = true;
    changed.notify_all();
  }

  std::mutex mutex;
  std::condition_variable changed;
  std::vector<double> times;
  bool released = false;
  bool fail = false;
};

TEST(QueuedDomainBlockReconciler, RequestsWaitingForTheirTurnShareOneRun) {
  auto reconciler = std::make_shared<HeldReconciler>();
  auto queue = std::make_shared<SerialQueue>(QStringLiteral("kelvra.test-reconciles"));
  double clock = 100;
  std::vector<std::string> failures;
  QueuedDomainBlockReconciler queued(reconciler, queue, [&] { return clock; },
                                     [&](const std::string& error) { failures.push_back(error); });

  queued.reconcile(1);
  reconciler->waitForRuns(1);  // under way: a later change needs a run of its own
  clock = 200;
  queued.reconcile(2);
  queued.reconcile(3);
  queued.reconcile(4);
  reconciler->fail = true;
  reconciler->release();
  ASSERT_TRUE(queue->waitForIdle(5000));
  EXPECT_EQ(reconciler->times, (std::vector<double>{100, 200}));  // its own clock, at the start
  EXPECT_EQ(failures, (std::vector<std::string>{"helper unavailable", "helper unavailable"}));

  queued.reconcile(5);  // idle again: a new run
  ASSERT_TRUE(queue->waitForIdle(5000));
  EXPECT_EQ(reconciler->times.size(), 3u);
}

}  // namespace
}  // namespace kelvra
