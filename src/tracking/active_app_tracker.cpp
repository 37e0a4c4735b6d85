#include "tracking/active_app_tracker.h"

#include <QCoreApplication>
#include <QPointer>

#include "base/log.h"
#include "tracking/current_session_file.h"
#include "tracking/local_time.h"

namespace kelvra {

namespace {
constexpr const char* kLogComponent = "ActiveAppTracker";
}

ActiveAppTracker::ActiveAppTracker(Dependencies dependencies, QObject* parent)
    : QObject(parent), m_deps(std::move(dependencies)) {}

ActiveAppTracker::~ActiveAppTracker() {
  if (isStarted()) stop();
}

bool ActiveAppTracker::isStarted() const {
  std::lock_guard lock(m_mutex);
  return m_started;
}

void ActiveAppTracker::start() {
  if (isStarted()) return;
  if (!m_deps.frontWindow->isAvailable()) {
    // Better no rows than rows attributed to the wrong application.
    logLine(kLogComponent, "No front-window source on this display; application usage is not recorded",
            LogLevel::Warning);
    std::lock_guard lock(m_mutex);
    m_started = true;
    m_currentApp.reset();
    m_switchTime.reset();
    queueDeleteCurrentSessionFile();
    return;
  }
  const auto front = m_deps.frontWindow->frontmostApplication();
  std::lock_guard lock(m_mutex);
  m_started = true;
  m_deps.frontWindow->setActivationListener(
      [this](const platform::FrontApplicationId& id) { handleActivation(id); });
  m_deps.sessionEvents->setListener([this](platform::SessionEvent event) { handleSessionEvent(event); });
  m_currentApp = front;
  m_switchTime = m_deps.clock->now();
  m_isScreenActive = true;
  if (m_currentApp) {
    queueWriteCurrentSessionFile(*m_currentApp, *m_switchTime);
  } else {
    queueDeleteCurrentSessionFile();  // a file left by a crash would count as live
  }
}

void ActiveAppTracker::stop() {
  {
    std::lock_guard lock(m_mutex);
    finishCurrentSessionLocked(m_deps.clock->now());
    queueDeleteCurrentSessionFile();
    m_deps.frontWindow->setActivationListener({});
    m_deps.sessionEvents->setListener({});
    m_started = false;
  }
  // The last session is queued; give it a chance to land before the process quits.
  if (!m_deps.queue->waitForIdle(kStopWaitMs)) {
    logLine(kLogComponent, "Stopped before the last session was stored", LogLevel::Warning);
  }
}

CurrentAppSnapshot ActiveAppTracker::currentSnapshot() const {
  std::lock_guard lock(m_mutex);
  CurrentAppSnapshot snapshot;
  snapshot.bundleID = m_currentApp;
  snapshot.switchTime = m_switchTime;
  snapshot.isScreenActive = m_isScreenActive;
  snapshot.secureInput = m_deps.secureInput ? m_deps.secureInput->isSecureInputActive() : true;
  return snapshot;
}

void ActiveAppTracker::handleActivation(const platform::FrontApplicationId& id) {
  std::lock_guard lock(m_mutex);
  if (!m_started || !m_isScreenActive) return;
  if (id == m_currentApp) return;
  const auto now = m_deps.clock->now();
  finishCurrentSessionLocked(now);
  m_currentApp = id;
  m_switchTime = now;
  if (!id) {
    queueDeleteCurrentSessionFile();  // nothing tracked: no live session to report
    return;
  }
  queueWriteCurrentSessionFile(*id, *m_switchTime);
  if (m_deps.categorizer && m_categorizedApps.insert(*id).second) {
    auto* categorizer = m_deps.categorizer;
    m_deps.queue->post([categorizer, app = *id] { categorizer->categorizeIfUnmapped(app); });
  }
}

void ActiveAppTracker::handleSessionEvent(platform::SessionEvent event) {
  if (platform::isPausingEvent(event)) {
    pause();
  } else {
    resume();
  }
}

void ActiveAppTracker::pause() {
  std::lock_guard lock(m_mutex);
  if (!m_isScreenActive) return;
  m_isScreenActive = false;
  finishCurrentSessionLocked(m_deps.clock->now());
  queueDeleteCurrentSessionFile();
}

void ActiveAppTracker::resume() {
  {
    std::lock_guard lock(m_mutex);
    if (m_isScreenActive) return;
  }
  const auto front = m_deps.frontWindow->frontmostApplication();
  std::lock_guard lock(m_mutex);
  if (m_isScreenActive) return;
  m_isScreenActive = true;
  m_currentApp = front;
  m_switchTime = m_deps.clock->now();
  // The command-line tool should see the live session again at once.
  if (m_currentApp) queueWriteCurrentSessionFile(*m_currentApp, *m_switchTime);
}

void ActiveAppTracker::finishCurrentSessionLocked(Clock::TimePoint end) {
  if (!m_currentApp || !m_switchTime) {
    m_currentApp.reset();
    m_switchTime.reset();
    return;
  }
  const auto start = *m_switchTime;
  const std::string app = *m_currentApp;
  const double duration = std::chrono::duration<double>(end - start).count();
  m_currentApp.reset();
  m_switchTime.reset();
  if (!(duration >= kMinimumSessionDuration)) return;

  RecordedSession session;
  session.appName = app;
  session.startText = local_time::localDateTime(start);
  session.durationSeconds = duration;
  session.sourceTimestamp = secondsFromTimePoint(start);
  session.start = start;
  auto* writer = m_deps.usageWriter;
  auto* dispatcher = m_deps.blockingDispatcher;
  auto deviceId = m_deps.deviceId;
  QPointer<ActiveAppTracker> self(this);
  m_deps.queue->post([writer, dispatcher, deviceId, self, session]() mutable {
    session.deviceId = deviceId ? deviceId() : std::string();
    if (writer->insertUsageRow(session)) {
      QMetaObject::invokeMethod(
          QCoreApplication::instance(),
          [self] {
            if (self) Q_EMIT self->activeAppTrackerDidRecordSession();
          },
          Qt::QueuedConnection);
    }
    if (dispatcher) dispatcher->dispatch(session.appName, session.start, session.durationSeconds);
  });
}

void ActiveAppTracker::queueWriteCurrentSessionFile(const std::string& appName, Clock::TimePoint start) {
  m_deps.queue->post([path = m_deps.currentSessionFile, appName, seconds = secondsFromTimePoint(start)] {
    writeCurrentSessionFile(path, appName, seconds);
  });
}

void ActiveAppTracker::queueDeleteCurrentSessionFile() {
  m_deps.queue->post([path = m_deps.currentSessionFile] { deleteCurrentSessionFile(path); });
}

}  // namespace kelvra
