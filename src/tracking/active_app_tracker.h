#pragma once

#include <QObject>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "base/clock.h"
#include "base/qt/scheduler.h"
#include "platform/front_window/front_window_source.h"
#include "platform/secure_input/secure_input_source.h"
#include "platform/session/session_event_source.h"
#include "platform/session/sleep_inhibitor.h"
#include "store/open_session.h"
#include "tracking/current_session_file.h"
#include "tracking/tracker_services.h"
#include "tracking/work_queue.h"

namespace kelvra {

// Turns front-window changes, sleep, lock and user switches into usage
// sessions. State is guarded by one mutex; every insert, dispatch,
// categorisation and current-session file operation runs on `queue`, in the
// order issued. Events arrive on the main thread; currentSnapshot() may be
// called from any thread. The application makes one and starts it once.
//
// Tracking pauses while any pause reason holds (asleep, locked, session
// inactive, screen saver) and resumes only when none does. While started it
// holds a delay on system sleep, which it lets go once the session open at
// the sleep is stored and takes again at the wake, so the system sleeps only
// after that (or once it stops waiting). Time the machine spent suspended
// inside a session, as when the sleep signal is handled only after the
// wake, is never counted. A session's length is measured on the clock that
// never jumps (Clock::sinceBoot); the wall clock only places it, so a step
// of the wall clock inside a session is neither stored nor loses it. After
// such a step the later reading places the session (its wall time less the
// time since the start), never after the moment it is stored nor before the
// end of the row before it, when that row lies in the past. While
// a session is open the tracker refreshes its last sign of life in
// current_session.json once a minute, so that after a crash the next start
// stores that session up to then: at most about a minute is lost, never
// time after the crash, and never time the dead run could not have seen or
// that is stored already.
class ActiveAppTracker final : public QObject {
  Q_OBJECT
 public:
  struct Dependencies {
    platform::FrontWindowSource* frontWindow = nullptr;
    platform::SessionEventSource* sessionEvents = nullptr;
    const platform::SecureInputSource* secureInput = nullptr;
    const Clock* clock = nullptr;
    // Holds off system sleep until the open session is stored; none: no delay.
    platform::SleepInhibiting* sleepInhibitor = nullptr;
    // Seconds the machine has been suspended (only growth counts); none: never.
    std::function<double()> suspendedSeconds;
    // The once-a-minute mark of life; none: the file's mark is only ever
    // the session's start.
    Scheduler* scheduler = nullptr;
    // Used on `queue`; must outlive the tracker.
    UsageRowWriting* usageWriter = nullptr;
    AppBlockingEventDispatching* blockingDispatcher = nullptr;
    SessionAppCategorizing* categorizer = nullptr;  // optional
    std::function<std::string()> deviceId;
    std::filesystem::path currentSessionFile;
    // Who writes the file; pid 0: this process.
    SessionFileWriter fileWriter;
    // This process holds the data folder's instance lock, so no other
    // instance writes current_session.json: a record of another writer is
    // a dead one's, whatever runs under its pid now.
    bool holdsInstanceLock = false;
    // What bounds a dead writer's session at `now`; RecoveryBounds::forThisBoot
    // when empty (lastStoredEnd comes from the usage writer either way).
    std::function<RecoveryBounds(double now)> recoveryBounds;
    WorkQueue* queue = nullptr;
  };

  static constexpr double kMinimumSessionDuration = kMinimumSessionSeconds;
  // How often an open session's last sign of life is written.
  static constexpr double kLiveMarkIntervalSeconds = 60.0;
  // How long stop() waits for queued inserts and file operations.
  static constexpr int kStopWaitMs = 3000;

  explicit ActiveAppTracker(Dependencies dependencies, QObject* parent = nullptr);
  ~ActiveAppTracker() override;

  // Stores what a process that died left in current_session.json, reads
  // the session's pause reasons and begins tracking.
  void start();
  // Records the open session, removes the current-session file, ends
  // tracking, and waits (bounded) for the queued work to finish.
  void stop();
  CurrentAppSnapshot currentSnapshot() const;
  bool isStarted() const;

 Q_SIGNALS:
  // On the main thread, once per usage insert that completed.
  void activeAppTrackerDidRecordSession();

 private:
  void handleActivation(const platform::FrontApplicationId& id);
  void handleSessionChange(platform::SessionStateChange change);
  // One reading of the clocks: where a moment lies, and where on the clocks
  // that measure lengths.
  struct Moment {
    Clock::TimePoint wall;
    double boot = 0;       // Clock::sinceBoot, seconds
    double suspended = 0;  // suspendedSeconds()
    // Time since boot less suspended time: the boot's monotonic clock.
    double monotonic() const { return boot - suspended; }
  };
  Moment moment() const;
  void pauseLocked(const Moment& now);
  void resume();
  // Opens a session of `app` (or none) at `now` after a pause.
  void resumeLocked(const platform::FrontApplicationId& app, const Moment& now);
  // Makes `app` (or none) the open session from `now` on.
  void beginSessionLocked(const platform::FrontApplicationId& app, const Moment& now);
  // How long the open session has lasted at `now`, suspended time left out.
  double openSecondsLocked(const Moment& now) const;
  // Where the open session starts as the wall clock reads at `now`: a step
  // since the start moves it (said once, in the log), and it never lies
  // before the previous row's end unless that end lies ahead of `now`.
  Clock::TimePoint openSessionStartLocked(const Moment& now) const;
  // Ends the open session at `end`; a switch passes the same instant it
  // starts the next one with, so sessions meet without a gap.
  void finishCurrentSessionLocked(const Moment& end);
  void queueRecordSession(const std::string& app, Clock::TimePoint start, double durationSeconds);
  // Lets the sleep delay go once everything queued so far has run.
  void queueReleaseSleepDelayLocked();
  void queueRecoverLeftOverSession();
  void markAliveLocked();
  double suspendedSeconds() const;
  // Runs the mark timer exactly while a session is open and not paused.
  void updateLiveMarkLocked();
  // The open session, alive at `lastSeen`.
  void queueWriteCurrentSessionFileLocked(const Moment& lastSeen);
  void queueDeleteCurrentSessionFile();

  Dependencies m_deps;
  mutable std::mutex m_mutex;
  bool m_started = false;
  std::optional<std::string> m_currentApp;
  // The front window's process, as the window system tells it; asked of the
  // secure-input source, which trusts only that process's focus reports.
  std::optional<std::int32_t> m_frontProcess;
  // The open session began at m_switch; m_switchTime is its wall reading.
  // Both move with a step of the wall clock that any later reading finds.
  mutable std::optional<Clock::TimePoint> m_switchTime;
  mutable Moment m_switch;
  // Where the last row this run stored ends.
  std::optional<Clock::TimePoint> m_lastRowEnd;
  std::unique_ptr<platform::SleepDelay> m_sleepDelay;
  bool m_isScreenActive = true;
  platform::PauseReasons m_pauseReasons;
  std::set<std::string> m_categorizedApps;
  std::unique_ptr<ScheduledTimer> m_liveMark;
};

}  // namespace kelvra
