#include "tracking/screen_time_auto_save_writer.h"

#include <gtest/gtest.h>

#include <deque>

#include "base/data_access.h"
#include "tracking/local_time.h"
#include "tests/support/temp_dir.h"

namespace kelvra {
namespace {

class EmptySource final : public SnapshotDataSource {
 public:
  bool servesRollups() const override { return true; }
  std::vector<SnapshotRollupRow> fetchSnapshotRollupRows(Clock::TimePoint, Clock::TimePoint) override {
    ++rollupReads;
    return rows;
  }
  std::vector<SnapshotRawSession> fetchRawSessions(Clock::TimePoint, Clock::TimePoint) override { return {}; }
  int rollupReads = 0;
  std::vector<SnapshotRollupRow> rows;
};

// Cycles start when the writer asks and end when the test says so.
class WriterTest : public ::testing::Test {
 protected:
  WriterTest() : clock(1'700'000'000.0), scheduler(clock) {}

  void SetUp() override { makeWriter(); }

  void makeWriter() {
    ScreenTimeAutoSaveWriter::Dependencies deps;
    deps.rewritePolicy = policy;
    deps.scheduler = &scheduler;
    deps.clock = &clock;
    deps.refreshSetting = [this] { return setting; };
    deps.trackerState = [this] {
      if (tracker.switchTime) {
        tracker.elapsedSeconds = std::chrono::duration<double>(clock.now() - *tracker.switchTime).count();
      }
      return tracker;
    };
    deps.snapshotFile = dir / "kelvra/screen-time-snapshot.json";
    deps.canonicalDatabasePath = [] { return std::string("/data/screentime.db"); };
    deps.prepareDatabase = [] {};
    deps.device = [] { return DeviceInfo{"id", "host", "PC", DeviceInfo::Platform::Linux, "12"}; };
    deps.runInBackground = [this](std::function<void()> work, std::function<void()> done) {
      if (autoFinish) {
        work();
        done();
        return;
      }
      jobs.push_back({std::move(work), std::move(done)});
    };
    deps.shouldRunFormattedAutoExport = [this] {
      ++gateAsks;
      return gateOpen;
    };
    deps.formattedAutoExport = [this](Clock::TimePoint generationTime) {
      exportTimes.push_back(generationTime);
      exportScope = describeScope(DataAccessContext::current());
    };
    writer = std::make_unique<ScreenTimeAutoSaveWriter>(std::move(deps));
    QObject::connect(writer.get(), &ScreenTimeAutoSaveWriter::writeCycleFinished, [this] { ++finishedCycles; });
  }

  // Runs the oldest background job; answers the time it started at.
  void finishCycle() {
    ASSERT_FALSE(jobs.empty());
    auto job = std::move(jobs.front());
    jobs.pop_front();
    job.first();
    job.second();
  }
  // Seconds since launch at which each cycle began.
  void advance(double seconds) { scheduler.advance(seconds); }
  double sinceLaunch() const { return clock.secondsSince1970() - 1'700'000'000.0; }
  bool cycleRunning() const { return writer->isWriting(); }
  std::filesystem::path snapshotFile() const { return dir / "kelvra/screen-time-snapshot.json"; }
  std::string snapshotText() const { return kelvra::testing::readFile(snapshotFile()); }
  // A session stored today, as the tracker's signal announces it.
  void storeASession(double seconds) {
    source->rows.push_back({local_time::dayKey(clock.now()), 9, "org.example.Editor", seconds, 1});
    writer->onSessionRecorded();
  }

  kelvra::testing::TempDir dir;
  ManualClock clock;
  ManualScheduler scheduler;
  std::string setting;
  CurrentAppSnapshot tracker;
  SnapshotRewritePolicy policy;
  std::deque<std::pair<std::function<void()>, std::function<void()>>> jobs;
  std::unique_ptr<ScreenTimeAutoSaveWriter> writer;
  std::shared_ptr<EmptySource> source = std::make_shared<EmptySource>();
  int finishedCycles = 0;
  bool autoFinish = false;
  int gateAsks = 0;
  bool gateOpen = false;
  std::vector<Clock::TimePoint> exportTimes;
  std::string exportScope;
};

TEST_F(WriterTest, IgnoresRequestsBeforeStart) {
  writer->requestWrite(0);
  writer->writeNow();
  advance(100);
  EXPECT_TRUE(jobs.empty());
}

TEST_F(WriterTest, FirstWriteWaitsForTheStartWindow) {
  writer->start(source);
  jobs.pop_front();  // database preparation
  advance(5);
  writer->requestWrite(0);  // a day change 5 s after launch
  advance(24.9);
  EXPECT_FALSE(cycleRunning());
  advance(0.1);
  EXPECT_TRUE(cycleRunning());
  EXPECT_DOUBLE_EQ(sinceLaunch(), 30.0);
  finishCycle();
  EXPECT_EQ(source->rollupReads, 1);
  EXPECT_TRUE(std::filesystem::exists(dir / "kelvra/screen-time-snapshot.json"));
}

TEST_F(WriterTest, DebouncesAndTheLastRequestWins) {
  writer->start(source);
  jobs.pop_front();
  advance(40);
  finishCycle();  // the initial write at 30 s

  // Activations every 5 s keep pushing the write back.
  for (int i = 0; i < 3; ++i) {
    writer->onApplicationBecameActive();
    advance(5);
  }
  EXPECT_FALSE(cycleRunning());
  advance(5);
  EXPECT_TRUE(cycleRunning());
  finishCycle();

  // A pending 10 s request replaced by one with delay 0 writes at once; a
  // later request with a longer delay replaces a shorter one too.
  writer->requestWrite();
  writer->requestWrite(0);
  advance(0);
  EXPECT_TRUE(cycleRunning());
  finishCycle();
  writer->requestWrite(1);
  writer->requestWrite(20);
  advance(19);
  EXPECT_FALSE(cycleRunning());
  advance(1);
  EXPECT_TRUE(cycleRunning());
  finishCycle();
}

TEST_F(WriterTest, RequestsDuringACycleFoldIntoOneMore) {
  writer->start(source);
  jobs.pop_front();
  advance(30);
  ASSERT_TRUE(cycleRunning());
  writer->requestWrite(0);
  writer->onApplicationBecameActive();
  writer->writeNow();  // deferred
  advance(15);  // the pending task fires during the cycle and is deferred
  EXPECT_EQ(jobs.size(), 1u);
  finishCycle();
  EXPECT_FALSE(cycleRunning());
  advance(9.9);
  EXPECT_FALSE(cycleRunning());
  advance(0.1);
  EXPECT_TRUE(cycleRunning());
  finishCycle();
  advance(60);
  EXPECT_FALSE(cycleRunning());
  EXPECT_EQ(finishedCycles, 2);
}

TEST_F(WriterTest, FormattedAutoExportFollowsTheSnapshotUnlessANewerWriteWaits) {
  writer->start(source);
  jobs.pop_front();
  advance(30);
  finishCycle();  // gate closed: the cycle ends with the snapshot
  EXPECT_EQ(gateAsks, 1);
  EXPECT_TRUE(exportTimes.empty());
  EXPECT_FALSE(cycleRunning());

  gateOpen = true;
  writer->requestWrite(0);
  advance(0);
  const auto generation = clock.now();
  finishCycle();  // the snapshot; the export is queued and the cycle waits for it
  EXPECT_TRUE(cycleRunning());
  EXPECT_EQ(finishedCycles, 1);
  ASSERT_EQ(jobs.size(), 1u);
  finishCycle();
  EXPECT_EQ(exportTimes, std::vector<Clock::TimePoint>{generation});
  EXPECT_EQ(exportScope, "background:formatted-auto-export");
  EXPECT_FALSE(cycleRunning());
  EXPECT_EQ(finishedCycles, 2);

  // A request during the cycle: no gate, no export; the follow-up cycle has them.
  writer->requestWrite(0);
  advance(0);
  writer->requestWrite();
  finishCycle();
  EXPECT_EQ(gateAsks, 2);
  EXPECT_EQ(exportTimes.size(), 1u);
  EXPECT_FALSE(cycleRunning());
  EXPECT_TRUE(jobs.empty());
}

TEST_F(WriterTest, RefreshTimerFollowsTheSetting) {
  writer->start(source);
  jobs.pop_front();
  EXPECT_DOUBLE_EQ(scheduler.lastInterval(), 300);
  EXPECT_DOUBLE_EQ(scheduler.lastTolerance(), 45);
  advance(30);
  finishCycle();

  advance(270);  // the timer's first tick, 300 s after start
  EXPECT_TRUE(cycleRunning());
  finishCycle();

  setting = "30s";
  writer->updateRefreshInterval();
  EXPECT_DOUBLE_EQ(scheduler.lastInterval(), 30);
  EXPECT_DOUBLE_EQ(scheduler.lastTolerance(), 5);
  advance(0);
  EXPECT_TRUE(cycleRunning());
  finishCycle();
  advance(30);
  EXPECT_TRUE(cycleRunning());
  finishCycle();

  const std::pair<const char*, RefreshTimerSpec> table[] = {
      {"1m", {60, 9}}, {"15m", {900, 60}}, {"30m", {1800, 60}}, {"", {300, 45}}, {"2h", {300, 45}}};
  for (const auto& [name, spec] : table) {
    EXPECT_DOUBLE_EQ(refreshTimerSpecFor(name).interval, spec.interval) << name;
    EXPECT_DOUBLE_EQ(refreshTimerSpecFor(name).tolerance, spec.tolerance) << name;
  }
}

TEST_F(WriterTest, StopEndsTimersButLetsTheCycleFinish) {
  writer->start(source);
  jobs.pop_front();
  advance(30);
  ASSERT_TRUE(cycleRunning());
  writer->onApplicationBecameActive();
  writer->stop();
  finishCycle();
  // The follow-up of the request made during the cycle still comes.
  advance(10);
  EXPECT_TRUE(cycleRunning());
  finishCycle();
  writer->onApplicationBecameActive();
  advance(3600 * 24);
  EXPECT_FALSE(cycleRunning());
  EXPECT_EQ(scheduler.pendingCount(), 0u);
}

// At the default cadence a stored session reaches the file 10 s later;
// sessions closer together push the write back until 10 s after the last.
TEST_F(WriterTest, AStoredSessionIsWrittenTenSecondsLater) {
  autoFinish = true;
  storeASession(0);  // before start: ignored
  writer->start(source);
  advance(30);
  const auto initial = snapshotText();

  advance(60);
  storeASession(120);
  advance(9.9);
  EXPECT_EQ(snapshotText(), initial);
  advance(0.1);
  EXPECT_NE(snapshotText(), initial);
  EXPECT_NE(snapshotText().find("org.example.Editor"), std::string::npos);

  const int cycles = finishedCycles;
  for (int i = 0; i < 6; ++i) {
    storeASession(5);
    advance(5);
  }
  EXPECT_EQ(finishedCycles, cycles);
  advance(5);
  EXPECT_EQ(finishedCycles, cycles + 1);

  writer->stop();
  storeASession(7);
  advance(60);
  EXPECT_EQ(finishedCycles, cycles + 1);
}

// At "30s" the open session's growth reaches the file at every tick.
TEST_F(WriterTest, TheOpenSessionGrowsInTheFileAtEveryTick) {
  setting = "30s";
  makeWriter();
  autoFinish = true;
  tracker = {"org.example.Editor", clock.now(), false, true};
  writer->start(source);
  advance(30);
  auto last = snapshotText();
  for (int tick = 0; tick < 4; ++tick) {
    advance(29.9);
    EXPECT_EQ(snapshotText(), last) << tick;
    advance(0.1);
    EXPECT_NE(snapshotText(), last) << tick;
    last = snapshotText();
  }
}

// A heavy year's rewrite held back for its spacing comes when the maker
// says it may, in a cycle of its own that later sessions do not push back.
TEST_F(WriterTest, AHeldBackRewriteComesWhenItsTimeComes) {
  policy.pacedAboveBytes = 1000;
  setting = "30m";  // no tick in between
  makeWriter();
  autoFinish = true;
  writer->start(source);
  advance(30);
  const auto initial = snapshotText();

  storeASession(60);  // at 30 s: its cycle at 40 s holds it until 80 s
  advance(10);
  EXPECT_EQ(finishedCycles, 2);
  for (int i = 0; i < 7; ++i) {
    advance(5);
    storeASession(5);
  }
  EXPECT_DOUBLE_EQ(sinceLaunch(), 75);
  EXPECT_EQ(snapshotText(), initial);
  advance(5);
  EXPECT_NE(snapshotText(), initial);
  EXPECT_TRUE(writer->hasPendingWrite());  // the last session's request

  writer->stop();
  EXPECT_FALSE(writer->hasPendingWrite());
}

TEST_F(WriterTest, WritesAtMidnight) {
  autoFinish = true;  // launched at 22:13:20 UTC
  writer->start(source);
  advance(6399);  // 23:59:59: the initial write and the ticks up to 6300 s
  const int before = finishedCycles;
  advance(2);
  EXPECT_EQ(finishedCycles, before + 1);
}

}  // namespace
}  // namespace kelvra
