#include "input/input_tracking_services.h"

#include <QMetaObject>

#include "base/data_access.h"
#include "base/log.h"
#include "base/qt/scheduler.h"
#include "input/input_aggregator.h"
#include "input/input_data_pruner.h"
#include "input/input_database.h"
#include "store/device_info.h"
#include "store/history_store.h"
#include "store/local_calendar.h"

namespace kelvra {
namespace {

constexpr int kAggregationIntervalMs = 60 * 1000;
constexpr int kPruneIntervalMs = 6 * 60 * 60 * 1000;
constexpr int kStopWaitMs = 10000;

CapturedKeyPress toKeyPress(const platform::CapturedKey& key) {
  return {key.keyCode, key.modifiers, key.characters, key.keyboardGrabbed};
}

CapturedPointerEvent toPointerEvent(const platform::CapturedPointer& p) {
  return {p.kind, p.button, p.x, p.y, p.screenID, p.scrollDX, p.scrollDY};
}

}  // namespace

InputServiceEnvironment InputServiceEnvironment::completed() const {
  InputServiceEnvironment env = *this;
  if (!env.preferences) env.preferences = standardPreferences();
  if (!env.clock) env.clock = &Clock::system();
  if (!env.folder) env.folder = [] { return HistoryStore::applicationSupportDirectory(); };
  if (!env.calendar) env.calendar = std::make_shared<LocalCalendar>();
  return env;
}

std::filesystem::path InputServiceEnvironment::prepareDatabase() const {
  return InputDatabase::prepare(folder(), preferences.get());
}

// --- InputEventTracker -------------------------------------------------------

InputEventTracker::InputEventTracker(Dependencies dependencies, QObject* parent)
    : QObject(parent),
      m_deps([&] {
        dependencies.environment = dependencies.environment.completed();
        if (!dependencies.deviceId) dependencies.deviceId = [] { return DeviceInfo::current().id; };
        return std::move(dependencies);
      }()),
      m_recorder(*m_deps.environment.clock, m_deps.context ? m_deps.context : InputCaptureContextProvider([] {
        return InputCaptureContext{};  // unknown: nothing is recorded
      })) {
  m_flushTimer.setObjectName(QStringLiteral("kelvra.input-event-flush"));
  m_flushTimer.setSingleShot(true);
  m_flushTimer.setInterval(m_deps.flushDelayMs);
  connect(&m_flushTimer, &QTimer::timeout, this, &InputEventTracker::onFlushTimer);
  reloadSettings();
}

InputEventTracker::~InputEventTracker() {
  stop();
  m_deps.environment.queue->waitForIdle(kStopWaitMs);
}

bool InputEventTracker::start() {
  if (m_running) return true;
  reloadSettings();
  m_recorder.setRunning(true);
  platform::InputCaptureSource::Listener listener;
  listener.keyPress = [this](const platform::CapturedKey& key) {
    const auto outcome = m_recorder.recordKeyPress(toKeyPress(key));
    if (outcome.pauseRequested) {
      QMetaObject::invokeMethod(this, [this] { pause(kDefaultPauseSeconds); }, Qt::QueuedConnection);
    }
    if (outcome.scheduleFlush) requestFlush();
  };
  listener.pointer = [this](const platform::CapturedPointer& pointer) {
    if (m_recorder.recordPointerEvent(toPointerEvent(pointer)).scheduleFlush) requestFlush();
  };
  if (!m_deps.capture->start(std::move(listener))) {
    m_recorder.setRunning(false);
    return false;
  }
  m_running = true;
  return true;
}

void InputEventTracker::stop(FlushWait wait) {
  if (m_running) m_deps.capture->stop();
  m_running = false;
  m_recorder.setRunning(false);
  m_flushTimer.stop();
  // Through the queue, so this flush never overlaps a timed one.
  m_deps.environment.queue->submit([this] { flush(); });
  if (wait == FlushWait::untilWritten) m_deps.environment.queue->waitForIdle(kStopWaitMs);
}

void InputEventTracker::reloadSettings() {
  m_recorder.applySettings(InputTrackingSettings::fromPreferences(*m_deps.environment.preferences));
}

void InputEventTracker::pause(double seconds) {
  const double until = m_deps.environment.clock->secondsSince1970() + seconds;
  m_recorder.setPausedUntil(until);
  m_deps.environment.preferences->setDouble(InputTrackingKeys::kPausedUntil, until);
  QMetaObject::invokeMethod(this, [this] { Q_EMIT inputEventTrackerDidChangePauseState(); }, Qt::QueuedConnection);
}

void InputEventTracker::resume() {
  m_recorder.setPausedUntil(0);
  m_deps.environment.preferences->remove(InputTrackingKeys::kPausedUntil);
  QMetaObject::invokeMethod(this, [this] { Q_EMIT inputEventTrackerDidChangePauseState(); }, Qt::QueuedConnection);
}

void InputEventTracker::deleteAllData(std::function<void(const std::string& error)> done) {
  m_recorder.takeBatch();
  m_deps.environment.queue->submit([env = m_deps.environment, done = std::move(done)] {
    std::string failure;
    try {
      InputDatabase::deleteAllData(env.prepareDatabase());
    } catch (const std::exception& error) {
      failure = error.what();
      logLine("InputEventTracker", "deleteAllData failed: " + failure, LogLevel::Error);
    }
    if (done) postToMainThread([done, failure] { done(failure); });
  });
}

void InputEventTracker::requestFlush() {
  // From the capture thread: the timer belongs to the main thread.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (m_running && !m_flushTimer.isActive()) m_flushTimer.start();
      },
      Qt::QueuedConnection);
}

void InputEventTracker::onFlushTimer() {
  m_deps.environment.queue->submit([this] { flush(); });
}

void InputEventTracker::flush() {
  auto batch = m_recorder.takeBatch();
  if (batch.empty()) return;
  try {
    InputDatabase::writeBatch(m_deps.environment.prepareDatabase(), batch, m_deps.deviceId());
    m_failureLogged = false;
  } catch (const std::exception& error) {
    if (!m_failureLogged.exchange(true)) {
      logLine("InputEventTracker", std::string("flush error: ") + error.what(), LogLevel::Error);
    }
    if (m_recorder.restoreBatch(std::move(batch))) requestFlush();
  }
}

// --- InputAggregatorService --------------------------------------------------

InputAggregatorService::InputAggregatorService(InputServiceEnvironment environment, QObject* parent)
    : QObject(parent), m_env(environment.completed()) {
  m_timer.setObjectName(QStringLiteral("kelvra.input-aggregation"));
  m_timer.setInterval(kAggregationIntervalMs);
  m_timer.setTimerType(timerTypeForLeeway(std::chrono::milliseconds(kAggregationIntervalMs), std::chrono::seconds(15)));
  connect(&m_timer, &QTimer::timeout, this, [this] {
    m_env.queue->submit([this] {
      DataAccessContext::withScope(DataAccessScope::background("input-aggregation"), [this] { runOnce(); });
    });
  });
}

InputAggregatorService::~InputAggregatorService() {
  stop();
  m_env.queue->waitForIdle(kStopWaitMs);
}

void InputAggregatorService::start() {
  if (!m_timer.isActive()) m_timer.start();
}

void InputAggregatorService::stop() { m_timer.stop(); }

bool InputAggregatorService::runOnce() {
  try {
    InputAggregator(*m_env.calendar).runOnce(m_env.prepareDatabase());
    return true;
  } catch (const std::exception& error) {
    logLine("InputAggregator", std::string("runOnce failed: ") + error.what(), LogLevel::Error);
    return false;
  }
}

// --- InputDataPrunerService --------------------------------------------------

InputDataPrunerService::InputDataPrunerService(InputServiceEnvironment environment, QObject* parent)
    : QObject(parent), m_env(environment.completed()) {
  m_timer.setObjectName(QStringLiteral("kelvra.input-data-pruning"));
  m_timer.setInterval(kPruneIntervalMs);
  m_timer.setTimerType(timerTypeForLeeway(std::chrono::milliseconds(kPruneIntervalMs), std::chrono::seconds(300)));
  connect(&m_timer, &QTimer::timeout, this, [this] {
    m_env.queue->submit([env = m_env] {
      DataAccessContext::withScope(DataAccessScope::background("input-data-pruning"), [&env] {
        InputDataPruner(*env.clock, *env.preferences, [env] { return env.prepareDatabase(); }).pruneNow();
      });
    });
  });
}

InputDataPrunerService::~InputDataPrunerService() {
  stop();
  m_env.queue->waitForIdle(kStopWaitMs);
}

void InputDataPrunerService::start() {
  if (m_timer.isActive()) return;
  m_env.queue->submit([env = m_env] {
    DataAccessContext::withScope(DataAccessScope::background("input-data-pruning"), [&env] {
      InputDataPruner(*env.clock, *env.preferences, [env] { return env.prepareDatabase(); }).pruneIfDue();
    });
  });
  m_timer.start();
}

void InputDataPrunerService::stop() { m_timer.stop(); }

// --- InputTrackingServices ---------------------------------------------------

InputTrackingServices::InputTrackingServices(InputEventTracker::Dependencies trackerDependencies) {
  trackerDependencies.environment = trackerDependencies.environment.completed();
  const auto environment = trackerDependencies.environment;
  m_tracker = std::make_unique<InputEventTracker>(std::move(trackerDependencies));
  m_aggregator = std::make_unique<InputAggregatorService>(environment);
  m_pruner = std::make_unique<InputDataPrunerService>(environment);
}

InputTrackingServices::~InputTrackingServices() { stop(); }

void InputTrackingServices::start() {
  m_tracker->start();
  m_aggregator->start();
  m_pruner->start();
}

void InputTrackingServices::stop(InputEventTracker::FlushWait wait) {
  m_tracker->stop(wait);
  m_aggregator->stop();
  m_pruner->stop();
}

}  // namespace kelvra
