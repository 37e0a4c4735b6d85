#include "ui/screen/screen_load_runner.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThreadPool>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "store/screen_time_data_error.h"
#include "tests/support/event_waits.h"
#include "tests/support/gate.h"

namespace kelvra {
namespace {

using kelvra::testing::Gate;
using kelvra::testing::waitUntil;

class ScreenLoadRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pool.setMaxThreadCount(4);
    ScreenContext::Dependencies dependencies;
    dependencies.currentEnvironment = [this] {
      ScreenEnvironment environment;
      environment.mode = mode;
      return environment;
    };
    context = std::make_unique<ScreenContext>(std::move(dependencies));
  }
  void TearDown() override { pool.waitForDone(); }

  std::unique_ptr<ScreenLoadRunner> makeRunner() {
    ScreenLoadRunner::Options options;
    options.scope = DataAccessScope::screen(NavigationDestination::overview);
    options.traceLabel = "TestView.loadData";
    QPointer<ScreenContext> owner(context.get());
    options.environment = [owner] { return owner->environment(); };
    options.epoch = [owner] { return owner->environmentGeneration(); };
    options.pendingWorkOwner = owner;
    options.pool = &pool;
    return std::make_unique<ScreenLoadRunner>(std::move(options));
  }

  QThreadPool pool;
  AppMode mode = AppMode::live;
  std::unique_ptr<ScreenContext> context;
};

TEST_F(ScreenLoadRunnerTest, NewestRequestWinsAndQueuedRequestsCollapse) {
  auto runner = makeRunner();
  Gate first;
  std::atomic<int> started{0};
  std::vector<int> applied;
  std::vector<int> ran;
  std::mutex ranMutex;
  auto job = [&](int value, Gate* gate) {
    return [&, value, gate] {
      {
        std::lock_guard lock(ranMutex);
        ran.push_back(value);
      }
      ++started;
      if (gate) gate->wait();
      return value;
    };
  };
  auto apply = [&](LoadResult<int> result) { applied.push_back(result.value()); };

  runner->request("a", job(1, &first), apply);
  ASSERT_TRUE(waitUntil([&] { return started == 1; }));
  runner->request("b", job(2, nullptr), apply);
  runner->request("c", job(3, nullptr), apply);
  EXPECT_TRUE(runner->isLoading());
  EXPECT_EQ(context->pendingWork(), 1);

  first.open();
  ASSERT_TRUE(waitUntil([&] { return !runner->isLoading(); }));
  // The superseded load finished but showed nothing; the middle one never ran.
  EXPECT_EQ(applied, std::vector<int>{3});
  EXPECT_EQ(ran, (std::vector<int>{1, 3}));
  EXPECT_EQ(context->pendingWork(), 0);
}

TEST_F(ScreenLoadRunnerTest, JobsRunInTheScreenScopeWithTheEnvironmentOfTheRequest) {
  auto runner = makeRunner();
  std::optional<DataAccessScope> seenScope;
  AppMode seenMode = AppMode::demo;
  bool done = false;
  runner->request(
      "", [&](const ScreenEnvironment& environment) {
        seenScope = DataAccessContext::current();
        seenMode = environment.mode;
        return 0;
      },
      [&](LoadResult<int>) { done = true; });
  ASSERT_TRUE(waitUntil([&] { return done; }));
  ASSERT_TRUE(seenScope.has_value());
  EXPECT_EQ(seenScope->description(), "screen:overview");
  EXPECT_EQ(seenMode, AppMode::live);
}

TEST_F(ScreenLoadRunnerTest, ErrorsReachTheScreenWithTheirKind) {
  auto runner = makeRunner();
  std::optional<LoadResult<int>> outcome;
  runner->request(
      "", []() -> int { throw ScreenTimeDataError::permissionDenied("/data/screentime.db"); },
      [&](LoadResult<int> result) { outcome = std::move(result); });
  ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
  EXPECT_FALSE(outcome->ok());
  const auto error = outcome->errorAs<ScreenTimeDataError>();
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->kind(), ScreenTimeDataError::Kind::permissionDenied);
  EXPECT_FALSE(outcome->errorAs<std::logic_error>().has_value());
  EXPECT_FALSE(outcome->errorMessage().empty());
  EXPECT_FALSE(runner->isLoading());
}

TEST_F(ScreenLoadRunnerTest, AResultFromBeforeAnEnvironmentSwitchIsDropped) {
  auto runner = makeRunner();
  Gate gate;
  std::atomic<bool> started{false};
  bool applied = false;
  runner->request(
      "", [&] {
        started = true;
        gate.wait();
        return 1;
      },
      [&](LoadResult<int>) { applied = true; });
  ASSERT_TRUE(waitUntil([&] { return started.load(); }));
  mode = AppMode::demo;
  context->environmentDidChange();
  gate.open();
  ASSERT_TRUE(waitUntil([&] { return !runner->isLoading(); }));
  QCoreApplication::processEvents();
  EXPECT_FALSE(applied);
}

TEST_F(ScreenLoadRunnerTest, ARunnerDestroyedWhileItsJobBlocksDropsTheResult) {
  auto runner = makeRunner();
  Gate gate;
  std::atomic<bool> started{false};
  std::atomic<bool> finished{false};
  bool applied = false;
  auto held = std::make_shared<int>(7);
  runner->request(
      "", [&, held] {
        started = true;
        gate.wait();
        finished = true;
        return *held;
      },
      [&](LoadResult<int>) { applied = true; });
  ASSERT_TRUE(waitUntil([&] { return started.load(); }));
  runner.reset();
  EXPECT_EQ(context->pendingWork(), 0);
  gate.open();
  pool.waitForDone();
  QCoreApplication::processEvents();
  EXPECT_TRUE(finished);
  EXPECT_FALSE(applied);
  // The job's captures were released with the worker.
  EXPECT_EQ(held.use_count(), 1);
}

TEST_F(ScreenLoadRunnerTest, ADelayedRequestCountsAsLoadingAndANewerOneReplacesIt) {
  auto runner = makeRunner();
  std::vector<int> applied;
  std::atomic<int> runs{0};
  runner->requestAfter(std::chrono::milliseconds(40), "late", [&] { return ++runs, 1; },
                       [&](LoadResult<int> result) { applied.push_back(result.value()); });
  EXPECT_TRUE(runner->isLoading());
  EXPECT_EQ(context->pendingWork(), 1);
  runner->requestAfter(std::chrono::milliseconds(40), "later", [&] { return ++runs, 2; },
                       [&](LoadResult<int> result) { applied.push_back(result.value()); });
  ASSERT_TRUE(waitUntil([&] { return !runner->isLoading(); }));
  EXPECT_EQ(applied, std::vector<int>{2});
  EXPECT_EQ(runs, 1);

  runner->requestAfter(std::chrono::milliseconds(40), "cancelled", [&] { return ++runs, 3; },
                       [&](LoadResult<int> result) { applied.push_back(result.value()); });
  runner->cancel();
  EXPECT_FALSE(runner->isLoading());
  EXPECT_EQ(context->pendingWork(), 0);
  QElapsedTimer wait;
  wait.start();
  while (wait.elapsed() < 100) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(runs, 1);
}

TEST_F(ScreenLoadRunnerTest, AnApplyMayStartTheNextLoad) {
  auto runner = makeRunner();
  std::vector<int> applied;
  runner->request("first", [] { return 1; }, [&](LoadResult<int> result) {
    applied.push_back(result.value());
    runner->request("second", [] { return 2; },
                    [&](LoadResult<int> next) { applied.push_back(next.value()); });
  });
  ASSERT_TRUE(waitUntil([&] { return applied.size() == 2; }));
  EXPECT_EQ(applied, (std::vector<int>{1, 2}));
  EXPECT_FALSE(runner->isLoading());
}

}  // namespace
}  // namespace kelvra
