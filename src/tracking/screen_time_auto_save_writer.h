#pragma once

#include <QObject>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/clock.h"
#include "base/qt/scheduler.h"
#include "tracking/screen_time_snapshot.h"
#include "tracking/tracker_services.h"

namespace kelvra {

// Interval and tolerance of the periodic write for a refresh setting
// ("30s", "1m", "5m", "15m", "30m"; anything else means "5m").
struct RefreshTimerSpec {
  double interval = 300;
  double tolerance = 45;
};
RefreshTimerSpec refreshTimerSpecFor(const std::string& setting);

// Decides when screen-time-snapshot.json is rebuilt: debounces requests,
// never writes in the first 30 s after launch, runs one cycle at a time and
// exactly one more when requests arrived during a cycle. Main thread only;
// the snapshot itself is made off the main thread by one
// ScreenTimeSnapshotMaker, which reads again only what changed, leaves an
// unchanged file alone and paces a heavy year's rewrites; a rewrite it held
// back gets a cycle of its own once it may go, which no request postpones.
class ScreenTimeAutoSaveWriter final : public QObject {
  Q_OBJECT
 public:
  using BackgroundRunner = std::function<void(std::function<void()> work, std::function<void()> done)>;

  struct Dependencies {
    Scheduler* scheduler = nullptr;
    const Clock* clock = nullptr;
    std::function<CurrentAppSnapshot()> trackerState;
    std::function<DeviceInfo()> device;  // DeviceInfo::current when empty
    std::function<std::string()> refreshSetting;  // the data refresh preference
    std::function<void()> prepareDatabase;        // makes sure screentime.db has its schema
    std::function<std::string()> canonicalDatabasePath;
    std::filesystem::path snapshotFile;
    // Runs `work` off the main thread, then `done` on it. Empty: a thread-pool
    // runner inside the background data-access scope "screen-time-autosave".
    BackgroundRunner runInBackground;
    // The formatted auto-export that may follow a snapshot: the gate is asked
    // on the main thread, the export runs through runInBackground inside the
    // scope "formatted-auto-export", and the cycle ends when it is done.
    // Either one empty: no export.
    std::function<bool()> shouldRunFormattedAutoExport;
    std::function<void(Clock::TimePoint generationTime)> formattedAutoExport;
    // When a changed snapshot is written.
    SnapshotRewritePolicy rewritePolicy;
  };

  static constexpr double kDebounceInterval = 10.0;
  static constexpr double kInitialWriteDelay = 30.0;

  explicit ScreenTimeAutoSaveWriter(Dependencies dependencies, QObject* parent = nullptr);
  ~ScreenTimeAutoSaveWriter() override;

  void start(std::shared_ptr<SnapshotDataSource> dataService);
  void stop();
  void updateRefreshInterval();
  void requestWrite(std::optional<double> delay = std::nullopt);
  void writeNow();

  bool isWriting() const { return m_isWriting; }
  bool hasPendingWrite() const { return m_pendingTask != nullptr || m_heldTask != nullptr; }

 public Q_SLOTS:
  // The application came to the front: write 10 s later.
  void onApplicationBecameActive();
  // The tracker stored a session: write 10 s later, so the file follows a
  // switch; switches closer together keep pushing the write back, up to the
  // next tick.
  void onSessionRecorded();

 Q_SIGNALS:
  void writeCycleFinished();

 private:
  void scheduleRefreshTimer();
  void scheduleDayChange();
  void afterSnapshot(Clock::TimePoint generationTime, double started);
  void finishCycle(double started);

  Dependencies m_deps;
  Clock::TimePoint m_launchDate;
  std::shared_ptr<SnapshotDataSource> m_dataService;
  // Used by one cycle at a time, off the main thread; shared so that a cycle
  // still running when the writer goes keeps it.
  std::shared_ptr<ScreenTimeSnapshotMaker> m_maker;
  std::unique_ptr<ScheduledTimer> m_timer;
  std::unique_ptr<ScheduledTimer> m_dayChangeTimer;
  std::unique_ptr<ScheduledTimer> m_pendingTask;
  std::unique_ptr<ScheduledTimer> m_heldTask;  // a rewrite the maker held back
  std::optional<double> m_retryAfter;  // of the cycle that just ended
  bool m_observing = false;
  bool m_isWriting = false;
  bool m_needsWriteAfterCurrent = false;
};

}  // namespace kelvra
