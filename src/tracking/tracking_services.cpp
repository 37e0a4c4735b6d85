#include "tracking/tracking_services.h"

#include "base/log.h"
#include "base/preferences.h"
#include "base/process_identity.h"
#include "platform/app_registry/linux/desktop_entry_registry.h"
#include "platform/front_window/session_backend.h"
#include "platform/front_window/shared_front_window_source.h"
#include "store/device_info.h"
#include "store/screen_time_data_serving.h"
#include "tracking/current_session_file.h"
#include "tracking/screen_time_store_binding.h"

namespace kelvra {

namespace {
constexpr const char* kRefreshIntervalKey = "dataSourceRefreshInterval";
// Outlives any queue job, also one left running at quit.
NullAppBlockingEventDispatcher noBlocking;
}

TrackingServices::TrackingServices(Options options, QObject* parent)
    : QObject(parent), m_options(std::move(options)) {
  if (!m_options.preferences) m_options.preferences = standardPreferences();
  m_registry = m_options.registry ? m_options.registry : std::make_shared<platform::DesktopEntryRegistry>();
  m_sharedFrontWindow =
      std::make_unique<platform::SharedFrontWindowSource>(platform::createLinuxFrontWindowSource(*m_registry));
  m_frontWindow = m_sharedFrontWindow->makeView();
  m_windowTracking = std::make_shared<LiveWindowTrackingControl>(m_sharedFrontWindow->makeView(),
                                                                 platform::isWaylandSession(),
                                                                 platform::createGnomeShellExtensionInstaller());
  m_sessionEvents = platform::createLinuxSessionEventSource();
  m_sleepInhibitor = platform::createLinuxSleepInhibitor();
  m_secureInput = platform::createLinuxSecureInputSource();
  m_usageWriter = std::make_unique<ScreenTimeUsageRowWriter>();
  m_categorizer = std::make_unique<AutomaticSessionCategorizer>(*m_registry);
  m_queue = std::make_unique<SerialWorkQueue>("kelvra.active-app-tracker");
  m_scheduler = std::make_unique<QtScheduler>(QStringLiteral("kelvra.snapshot-writer"));
  m_trackerScheduler = std::make_unique<QtScheduler>(QStringLiteral("kelvra.active-app-tracker"));

  ActiveAppTracker::Dependencies tracker;
  tracker.frontWindow = m_frontWindow.get();
  tracker.sessionEvents = m_sessionEvents.get();
  tracker.secureInput = m_secureInput.get();
  tracker.clock = &Clock::system();
  tracker.sleepInhibitor = m_sleepInhibitor.get();
  tracker.suspendedSeconds = secondsSuspendedSinceBoot;
  tracker.holdsInstanceLock = m_options.holdsInstanceLock;
  tracker.scheduler = m_trackerScheduler.get();
  tracker.usageWriter = m_usageWriter.get();
  tracker.blockingDispatcher = m_options.blockingDispatcher ? m_options.blockingDispatcher : &noBlocking;
  tracker.categorizer = m_categorizer.get();
  tracker.deviceId = [] { return DeviceInfo::current().id; };
  tracker.currentSessionFile = currentSessionFilePath();
  tracker.queue = m_queue.get();
  m_tracker = std::make_unique<ActiveAppTracker>(std::move(tracker));

  ScreenTimeAutoSaveWriter::Dependencies writer;
  writer.scheduler = m_scheduler.get();
  writer.clock = &Clock::system();
  writer.trackerState = [this] { return m_tracker->currentSnapshot(); };
  writer.refreshSetting = [preferences = m_options.preferences] {
    return preferences->stringValue(kRefreshIntervalKey).value_or("5m");
  };
  writer.prepareDatabase = prepareScreenTimeDatabase;
  writer.canonicalDatabasePath = canonicalScreenTimeDatabasePath;
  writer.snapshotFile = screenTimeSnapshotFilePath();
  writer.shouldRunFormattedAutoExport = m_options.shouldRunFormattedAutoExport;
  writer.formattedAutoExport = m_options.formattedAutoExport;
  m_writer = std::make_unique<ScreenTimeAutoSaveWriter>(std::move(writer));
  connect(m_tracker.get(), &ActiveAppTracker::activeAppTrackerDidRecordSession, m_writer.get(),
          &ScreenTimeAutoSaveWriter::onSessionRecorded);
}

TrackingServices::~TrackingServices() {
  if (m_tracker->isStarted()) stop();
  if (!waitForQueue(ActiveAppTracker::kStopWaitMs)) {
    // A job that never returns (a file system that hangs) must not hold the
    // quit: the queue and what its jobs use stay until the process ends.
    logLine("ActiveAppTracker", "The tracker's queue was still busy at quit; it is left to the process's end",
            LogLevel::Warning);
    (void)m_queue.release();
    (void)m_usageWriter.release();
    (void)m_categorizer.release();
    (void)new std::shared_ptr<const platform::AppRegistry>(m_registry);
  }
}

bool TrackingServices::waitForQueue(int timeoutMs) { return m_queue->waitForIdle(timeoutMs); }

const platform::AppRegistry& TrackingServices::appRegistry() const { return *m_registry; }

std::unique_ptr<platform::FrontWindowSource> TrackingServices::makeFrontWindowView() {
  return m_sharedFrontWindow->makeView();
}

void TrackingServices::start() {
  m_tracker->start();
  m_writer->start(std::make_shared<DataServiceSnapshotSource>(m_options.dataService));
}

void TrackingServices::stop() {
  m_tracker->stop();
  m_writer->stop();
}

}  // namespace kelvra
