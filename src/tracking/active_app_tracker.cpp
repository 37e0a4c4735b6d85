#include "tracking/active_app_tracker.h"

#include <QCoreApplication>
#include <QPointer>
#include <algorithm>
#include <cmath>

#include "base/log.h"
#include "tracking/local_time.h"

namespace kelvra {

namespace {
constexpr const char* kLogComponent = "ActiveAppTracker";
// Any leeway of a second or more makes the mark a very coarse timer, which
// the event loop folds into other wake-ups of the same second.
constexpr double kLiveMarkLeewaySeconds = 15.0;
// Less than this between the two clocks is the time between their readings.
constexpr double kWallClockStepNoticeSeconds = 1.0;

std::string seconds(double value) {
  return std::to_string(std::llround(value)) + " s";
}
}  // namespace

ActiveAppTracker::ActiveAppTracker(Dependencies dependencies, QObject* parent)
    : QObject(parent), m_deps(std::move(dependencies)) {
  if (m_deps.fileWriter.pid == 0) m_deps.fileWriter = SessionFileWriter::current();
}

ActiveAppTracker::~ActiveAppTracker() {
  if (isStarted()) stop();
}

bool ActiveAppTracker::isStarted() const {
  std::lock_guard lock(m_mutex);
  return m_started;
}

void ActiveAppTracker::start() {
  if (isStarted()) return;
  // Before anything replaces the file a crashed run may have left.
  queueRecoverLeftOverSession();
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
  // These ask other processes: outside the lock.
  auto sleepDelay = m_deps.sleepInhibitor ? m_deps.sleepInhibitor->delaySleep() : nullptr;
  const auto reasons = m_deps.sessionEvents->currentPauseReasons();
  const auto front = reasons.empty() ? m_deps.frontWindow->frontWindowDetails() : platform::FrontWindowDetails{};
  std::lock_guard lock(m_mutex);
  m_started = true;
  m_sleepDelay = std::move(sleepDelay);
  m_deps.frontWindow->setActivationListener(
      [this](const platform::FrontApplicationId& id) { handleActivation(id); });
  m_deps.sessionEvents->setListener(
      [this](platform::SessionStateChange change) { handleSessionChange(change); });
  m_pauseReasons = reasons;
  m_isScreenActive = reasons.empty();
  m_currentApp = front.application;
  m_frontProcess = front.processId;
  m_switchTime.reset();
  if (m_isScreenActive) {
    beginSessionLocked(front.application, moment());
  } else {
    logLine(kLogComponent, "Started paused: " + reasons.describe());
  }
  if (m_currentApp) {
    queueWriteCurrentSessionFileLocked(m_switch);
  } else {
    queueDeleteCurrentSessionFile();
  }
  updateLiveMarkLocked();
}

void ActiveAppTracker::stop() {
  {
    std::lock_guard lock(m_mutex);
    finishCurrentSessionLocked(moment());
    queueDeleteCurrentSessionFile();
    m_deps.frontWindow->setActivationListener({});
    m_deps.sessionEvents->setListener({});
    m_started = false;
    updateLiveMarkLocked();
    queueReleaseSleepDelayLocked();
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
  if (m_currentApp && m_switchTime) {
    const auto now = moment();
    snapshot.switchTime = openSessionStartLocked(now);
    snapshot.elapsedSeconds = openSecondsLocked(now);
  }
  snapshot.isScreenActive = m_isScreenActive;
  snapshot.secureInput = m_deps.secureInput ? m_deps.secureInput->isSecureInputActive(m_frontProcess) : true;
  return snapshot;
}

void ActiveAppTracker::handleActivation(const platform::FrontApplicationId& id) {
  // Inside the listener call the details are those of the reported window.
  const auto process = m_deps.frontWindow->frontWindowDetails().processId;
  std::lock_guard lock(m_mutex);
  if (!m_started) return;
  // Whose focus reports count for typed text: also when another window of
  // the same application came to the front.
  m_frontProcess = process;
  if (!m_isScreenActive) {
    // A Lock request that no locker confirmed (no LockedHint, as with a
    // locker started by hand) is never followed by a report of the unlock:
    // a window coming to the front is the first sign that the session is in
    // use again. A confirmed lock, sleep or a user switch is never ended so.
    if (!id || m_pauseReasons != platform::PauseReasons{platform::PauseReason::lockRequested})
      return;
    logLine(kLogComponent,
            "Resumed: " + *id + " came to the front after a lock request no locker confirmed");
    m_pauseReasons = {};
    resumeLocked(id, moment());
    return;
  }
  if (id == m_currentApp) return;
  const auto now = moment();
  finishCurrentSessionLocked(now);
  beginSessionLocked(id, now);
  updateLiveMarkLocked();
  if (!id) {
    queueDeleteCurrentSessionFile();  // nothing tracked: no live session to report
    return;
  }
  queueWriteCurrentSessionFileLocked(now);
  if (m_deps.categorizer && m_categorizedApps.insert(*id).second) {
    auto* categorizer = m_deps.categorizer;
    m_deps.queue->post([categorizer, app = *id] { categorizer->categorizeIfUnmapped(app); });
  }
}

void ActiveAppTracker::handleSessionChange(platform::SessionStateChange change) {
  const bool sleepStarts = change.reason == platform::PauseReason::asleep && change.holds;
  const bool wake = change.reason == platform::PauseReason::asleep && !change.holds;
  // The hold for the next sleep, asked for outside the lock.
  std::unique_ptr<platform::SleepDelay> nextDelay;
  if (wake && m_deps.sleepInhibitor && isStarted()) nextDelay = m_deps.sleepInhibitor->delaySleep();
  {
    std::lock_guard lock(m_mutex);
    if (!m_started) return;
    if (!m_sleepDelay) m_sleepDelay = std::move(nextDelay);
    const auto before = m_pauseReasons;
    m_pauseReasons.set(change.reason, change.holds);
    const bool pausing = before.empty() && !m_pauseReasons.empty();
    if (pausing) {
      logLine(kLogComponent, "Paused: " + m_pauseReasons.describe());
      pauseLocked(moment());
    }
    // The session open at the sleep is closed and queued: the sleep may go
    // ahead once it is stored.
    if (sleepStarts) queueReleaseSleepDelayLocked();
    if (pausing || m_pauseReasons == before) return;
    if (!m_pauseReasons.empty()) return;  // another reason still holds
  }
  resume();
}

void ActiveAppTracker::pauseLocked(const Moment& now) {
  if (!m_isScreenActive) return;
  m_isScreenActive = false;
  finishCurrentSessionLocked(now);
  queueDeleteCurrentSessionFile();
  updateLiveMarkLocked();
}

void ActiveAppTracker::resume() {
  // The front window comes from another process: asked outside the lock.
  const auto front = m_deps.frontWindow->frontWindowDetails();
  std::lock_guard lock(m_mutex);
  if (!m_started || m_isScreenActive || !m_pauseReasons.empty()) return;
  logLine(kLogComponent, "Resumed: no reason to pause holds");
  m_frontProcess = front.processId;
  resumeLocked(front.application, moment());
}

void ActiveAppTracker::resumeLocked(const platform::FrontApplicationId& app, const Moment& now) {
  m_isScreenActive = true;
  beginSessionLocked(app, now);
  // The command-line tool should see the live session again at once.
  if (m_currentApp) queueWriteCurrentSessionFileLocked(now);
  updateLiveMarkLocked();
}

ActiveAppTracker::Moment ActiveAppTracker::moment() const {
  return {m_deps.clock->now(), m_deps.clock->bootSeconds(), suspendedSeconds()};
}

void ActiveAppTracker::beginSessionLocked(const platform::FrontApplicationId& app,
                                          const Moment& now) {
  m_currentApp = app;
  m_switchTime = now.wall;
  m_switch = now;
}

double ActiveAppTracker::openSecondsLocked(const Moment& now) const {
  return std::max(0.0, now.monotonic() - m_switch.monotonic());
}

Clock::TimePoint ActiveAppTracker::openSessionStartLocked(const Moment& now) const {
  // The wall clock as it reads now, less what passed since the start: the
  // later reading is the one a step corrected (NTP's first step, a clock set
  // by hand), and the session then lies on the day it really lay in.
  const auto passed = std::chrono::duration_cast<Clock::Duration>(
      std::chrono::duration<double>(now.boot - m_switch.boot));
  const Clock::TimePoint placed = now.wall - passed;
  if (const double step = std::chrono::duration<double>(placed - m_switch.wall).count();
      std::abs(step) >= kWallClockStepNoticeSeconds) {
    logLine(kLogComponent, std::string("The wall clock was set ") + (step > 0 ? "forward" : "back") + " by " +
                               seconds(std::abs(step)) + " during the session of " + m_currentApp.value_or("") +
                               "; the step is not counted, and the session lies where the clock now puts it");
    m_switch.wall = placed;
    m_switchTime = placed;
  }
  // Rows follow one another. One that ends ahead of now was placed by a
  // clock since set back past it, and bounds nothing.
  if (m_lastRowEnd && *m_switchTime < *m_lastRowEnd && *m_lastRowEnd <= now.wall) return *m_lastRowEnd;
  return *m_switchTime;
}

void ActiveAppTracker::finishCurrentSessionLocked(const Moment& end) {
  if (!m_currentApp || !m_switchTime) {
    m_currentApp.reset();
    m_switchTime.reset();
    return;
  }
  const std::string app = *m_currentApp;
  // A step of the wall clock only says where the session lies.
  const auto start = openSessionStartLocked(end);
  const double duration = openSecondsLocked(end);
  // A sleep that came before its signal was handled (a process stalled past
  // the system's patience, no logind at all) is not use either.
  if (const double suspended = end.suspended - m_switch.suspended; suspended > 0) {
    logLine(kLogComponent, "Left " + seconds(suspended) + " the machine was suspended out of the session of " + app);
  }
  m_currentApp.reset();
  m_switchTime.reset();
  if (!(duration >= kMinimumSessionDuration)) return;
  m_lastRowEnd = start + std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(duration));
  queueRecordSession(app, start, duration);
}

namespace {

// Stores one session on the tracker's queue: the insert, the signal on the
// main thread when it completed, and the block rules when asked. Answers
// whether the insert completed.
bool storeSession(RecordedSession session, UsageRowWriting* writer,
                  AppBlockingEventDispatching* dispatcher,
                  const std::function<std::string()>& deviceId,
                  QPointer<ActiveAppTracker> tracker) {
  session.deviceId = deviceId ? deviceId() : std::string();
  const bool stored = writer->insertUsageRow(session);
  if (stored) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [tracker] {
          if (tracker) Q_EMIT tracker->activeAppTrackerDidRecordSession();
        },
        Qt::QueuedConnection);
  }
  if (dispatcher) dispatcher->dispatch(session.appName, session.start, session.durationSeconds);
  return stored;
}

RecordedSession recordedSession(const std::string& app, Clock::TimePoint start,
                                double durationSeconds) {
  RecordedSession session;
  session.appName = app;
  session.startText = local_time::localDateTime(start);
  session.durationSeconds = durationSeconds;
  session.sourceTimestamp = secondsFromTimePoint(start);
  session.start = start;
  return session;
}

}  // namespace

void ActiveAppTracker::queueRecordSession(const std::string& app, Clock::TimePoint start,
                                          double durationSeconds) {
  m_deps.queue->post([session = recordedSession(app, start, durationSeconds),
                      writer = m_deps.usageWriter, dispatcher = m_deps.blockingDispatcher,
                      deviceId = m_deps.deviceId, tracker = QPointer<ActiveAppTracker>(this)] {
    storeSession(session, writer, dispatcher, deviceId, tracker);
  });
}

void ActiveAppTracker::queueReleaseSleepDelayLocked() {
  if (!m_sleepDelay) return;
  // Shared by every copy of the job, so the one run drops the hold.
  auto hold = std::make_shared<std::unique_ptr<platform::SleepDelay>>(std::move(m_sleepDelay));
  m_deps.queue->post([hold] { hold->reset(); });
}

void ActiveAppTracker::queueRecoverLeftOverSession() {
  m_deps.queue->post([path = m_deps.currentSessionFile, self = m_deps.fileWriter,
                      soleWriter = m_deps.holdsInstanceLock, bounds = m_deps.recoveryBounds,
                      clock = m_deps.clock, writer = m_deps.usageWriter, deviceId = m_deps.deviceId,
                      tracker = QPointer<ActiveAppTracker>(this)] {
    const auto record = readCurrentSessionFile(path);
    if (!record || record->writer == self) return;
    // Holding the instance lock, this process is the folder's only writer:
    // whatever runs under the record's pid now did not write it.
    if (!soleWriter && record->writer.isRunning()) {
      // Another instance of the same data folder; its session is its own.
      logLine(kLogComponent,
              "current_session.json belongs to a running process (pid " +
                  std::to_string(record->writer.pid) + "); its session is left to it",
              LogLevel::Warning);
      return;
    }
    RecoveryBounds limits =
        bounds ? bounds(clock->secondsSince1970()) : RecoveryBounds::forThisBoot(*clock);
    limits.lastStoredEnd = writer->lastStoredObservationEnd();
    const auto left = sessionLeftByDeadWriter(*record, limits, kMinimumSessionDuration);
    const std::string what = "the session left by a process that ended without stopping";
    if (!left.session) {
      logLine(kLogComponent, "Nothing to store of " + what + " (" + record->appName + "): " + left.note);
      return;
    }
    const auto& session = *left.session;
    // The block rules act on use as it happens, not on what a crash left.
    const bool stored = storeSession(
        recordedSession(session.appName, timePointFromSeconds(session.startTimestamp), session.durationSeconds),
        writer, nullptr, deviceId, tracker);
    const std::string told = session.appName + ", " + seconds(session.durationSeconds) + " up to its last sign of life" +
                             (left.note.empty() ? std::string() : "; " + left.note);
    if (stored) {
      logLine(kLogComponent, "Stored " + what + ": " + told);
    } else {
      logLine(kLogComponent, "Could not store " + what + ": " + told, LogLevel::Warning);
    }
  });
}

double ActiveAppTracker::suspendedSeconds() const {
  return m_deps.suspendedSeconds ? m_deps.suspendedSeconds() : 0;
}

void ActiveAppTracker::markAliveLocked() {
  if (!m_started || !m_isScreenActive || !m_currentApp || !m_switchTime) return;
  queueWriteCurrentSessionFileLocked(moment());
}

void ActiveAppTracker::updateLiveMarkLocked() {
  const bool wanted = m_deps.scheduler && m_started && m_isScreenActive && m_currentApp.has_value();
  if (!wanted) {
    m_liveMark.reset();
  } else if (!m_liveMark) {
    m_liveMark = m_deps.scheduler->every(kLiveMarkIntervalSeconds, kLiveMarkLeewaySeconds, [this] {
      std::lock_guard lock(m_mutex);
      markAliveLocked();
    });
  }
}

void ActiveAppTracker::queueWriteCurrentSessionFileLocked(const Moment& lastSeen) {
  CurrentSessionRecord record;
  record.appName = *m_currentApp;
  record.startTimestamp = secondsFromTimePoint(openSessionStartLocked(lastSeen));
  record.lastSeenTimestamp = secondsFromTimePoint(lastSeen.wall);
  record.writer = m_deps.fileWriter;
  record.startMonotonic = m_switch.monotonic();
  record.lastSeenMonotonic = lastSeen.monotonic();
  m_deps.queue->post(
      [path = m_deps.currentSessionFile, record] { writeCurrentSessionFile(path, record); });
}

void ActiveAppTracker::queueDeleteCurrentSessionFile() {
  m_deps.queue->post([path = m_deps.currentSessionFile] { deleteCurrentSessionFile(path); });
}

}  // namespace kelvra
