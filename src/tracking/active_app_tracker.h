#pragma once

#include <QObject>

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "base/clock.h"
#include "platform/front_window/front_window_source.h"
#include "platform/secure_input/secure_input_source.h"
#include "platform/session/session_event_source.h"
#include "tracking/tracker_services.h"
#include "tracking/work_queue.h"

namespace kelvra {

// Turns front-window changes, sleep, lock and user switches into usage
// sessions. State is guarded by one mutex; every insert, dispatch,
// categorisation and current-session file operation runs on `queue`, in the
// order issued. Events arrive on the main thread; currentSnapshot() may be
// called from any thread. The application makes one and starts it once.
class ActiveAppTracker final : public QObject {
  Q_OBJECT
 public:
  struct Dependencies {
    platform::FrontWindowSource* frontWindow = nullptr;
    platform::SessionEventSource* sessionEvents = nullptr;
    const platform::SecureInputSource* secureInput = nullptr;
    const Clock* clock = nullptr;
    // Used on `queue`; must outlive the tracker.
    UsageRowWriting* usageWriter = nullptr;
    AppBlockingEventDispatching* blockingDispatcher = nullptr;
    SessionAppCategorizing* categorizer = nullptr;  // optional
    std::function<std::string()> deviceId;
    std::filesystem::path currentSessionFile;
    WorkQueue* queue = nullptr;
  };

  static constexpr double kMinimumSessionDuration = 2.0;
  // How long stop() waits for queued inserts and file operations.
  static constexpr int kStopWaitMs = 3000;

  explicit ActiveAppTracker(Dependencies dependencies, QObject* parent = nullptr);
  ~ActiveAppTracker() override;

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
  void handleSessionEvent(platform::SessionEvent event);
  void pause();
  void resume();
  // Ends the open session at `end`; a switch passes the same instant it
  // starts the next one with, so sessions meet without a gap.
  void finishCurrentSessionLocked(Clock::TimePoint end);
  void queueWriteCurrentSessionFile(const std::string& appName, Clock::TimePoint start);
  void queueDeleteCurrentSessionFile();

  Dependencies m_deps;
  mutable std::mutex m_mutex;
  bool m_started = false;
  std::optional<std::string> m_currentApp;
  std::optional<Clock::TimePoint> m_switchTime;
  bool m_isScreenActive = true;
  std::set<std::string> m_categorizedApps;
};

}  // namespace kelvra
