#pragma once

#include <QObject>

#include <functional>
#include <memory>

#include "tracking/active_app_tracker.h"
#include "tracking/screen_time_auto_save_writer.h"
#include "tracking/window_tracking_control.h"

namespace kelvra {

class ScreenTimeDataServing;
class PreferencesStore;

namespace platform {
class AppRegistry;
class SharedFrontWindowSource;
}

// The live activity-tracking graph for the application: the desktop-entry
// registry, the session's front-window source (X11, wlroots, KWin or GNOME
// Shell, or its "unavailable" fallback), shared with app blocks, logind and
// screen-saver events, AT-SPI secure input, the screentime.db writer, the
// categoriser, the tracker and the snapshot writer. Built and used on the
// main thread; start() after the data service exists, stop() on quit.
class TrackingServices final : public QObject {
  Q_OBJECT
 public:
  struct Options {
    std::shared_ptr<ScreenTimeDataServing> dataService;     // required
    std::shared_ptr<PreferencesStore> preferences;           // standardPreferences() when null
    // The installed applications, shared with the rest of the process; a
    // desktop-entry registry of its own when null.
    std::shared_ptr<const platform::AppRegistry> registry;
    AppBlockingEventDispatching* blockingDispatcher = nullptr;  // none until block policy exists
    // This process holds the data folder's instance lock (no other instance
    // writes it).
    bool holdsInstanceLock = false;
    // The formatted auto-export after each snapshot; none when empty.
    std::function<bool()> shouldRunFormattedAutoExport;
    std::function<void(Clock::TimePoint generationTime)> formattedAutoExport;
  };

  explicit TrackingServices(Options options, QObject* parent = nullptr);
  ~TrackingServices() override;

  // Starts the tracker, then the snapshot writer.
  void start();
  // Stops the tracker (waiting a few seconds for its last session), then the writer.
  void stop();
  // Whether the tracker's queue ran everything posted to it within
  // `timeoutMs`. The destructor waits the same few seconds at most; a queue
  // still busy then is left, with what its jobs use, to the process's end.
  bool waitForQueue(int timeoutMs);

  ActiveAppTracker& tracker() { return *m_tracker; }
  ScreenTimeAutoSaveWriter& snapshotWriter() { return *m_writer; }
  const platform::AppRegistry& appRegistry() const;
  // Asks nothing of the desktop until input capture starts it.
  platform::SecureInputSource& secureInput() { return *m_secureInput; }
  const platform::SecureInputSource& secureInput() const { return *m_secureInput; }
  // Another view of the tracker's front-window source, with a listener of its own.
  std::unique_ptr<platform::FrontWindowSource> makeFrontWindowView();
  // How the front window is seen, for the settings window and onboarding.
  std::shared_ptr<WindowTrackingControlling> windowTrackingControl() const { return m_windowTracking; }
  // Which window system the front window comes from.
  platform::FrontWindowBackend frontWindowBackend() const { return m_frontWindow->backend(); }

 private:
  Options m_options;
  std::shared_ptr<const platform::AppRegistry> m_registry;
  std::unique_ptr<platform::SharedFrontWindowSource> m_sharedFrontWindow;
  std::unique_ptr<platform::FrontWindowSource> m_frontWindow;
  std::unique_ptr<platform::SessionEventSource> m_sessionEvents;
  std::unique_ptr<platform::SleepInhibiting> m_sleepInhibitor;
  std::unique_ptr<platform::SecureInputSource> m_secureInput;
  std::unique_ptr<UsageRowWriting> m_usageWriter;
  std::unique_ptr<SessionAppCategorizing> m_categorizer;
  std::unique_ptr<WorkQueue> m_queue;
  std::unique_ptr<QtScheduler> m_scheduler;
  std::unique_ptr<QtScheduler> m_trackerScheduler;
  std::unique_ptr<ActiveAppTracker> m_tracker;
  std::unique_ptr<ScreenTimeAutoSaveWriter> m_writer;
  std::shared_ptr<WindowTrackingControlling> m_windowTracking;
};

}  // namespace kelvra
