#include "input/input_tracking_services.h"

#include <QMetaObject>
#include <QPointer>
#include <optional>

#include "base/data_access.h"
#include "base/log.h"
#include "base/qt/scheduler.h"
#include "input/input_aggregator.h"
#include "input/input_data_pruner.h"
#include "input/input_database.h"
#include "sql/database.h"
#include "store/device_info.h"
#include "store/history_store.h"
#include "store/local_calendar.h"

namespace kelvra {
namespace internal {

// What the jobs on the queue use, owned by them (never the services, which
// may be gone when a job runs). The clock is borrowed: it outlives every
// job the services wait for. `quitting` marks the jobs that may be dropped
// (aggregation, pruning, the stored-data check): once set, those not yet
// started are skipped and the running one is interrupted.
struct InputJobs {
  std::shared_ptr<PreferencesStore> preferences;
  const Clock* clock = nullptr;
  std::function<std::filesystem::path()> folder;
  std::shared_ptr<const LocalCalendar> calendar;
  sql::Interrupter quitting;

  explicit InputJobs(const InputServiceEnvironment& env)
      : preferences(env.preferences), clock(env.clock), folder(env.folder), calendar(env.calendar) {}

  std::filesystem::path prepareDatabase() const { return InputDatabase::prepare(folder(), preferences.get()); }
  bool databaseExists() const {
    std::error_code ec;
    return std::filesystem::exists(folder() / InputDatabase::kFileName, ec);
  }

  // `database`: the file already prepared by the caller, if any.
  bool aggregate(const std::optional<std::filesystem::path>& database = std::nullopt) {
    try {
      InputAggregator(*calendar).runOnce(database ? *database : prepareDatabase(), &quitting);
      return true;
    } catch (const sql::SqlError& error) {
      if (error.code() != SQLITE_INTERRUPT) {
        logLine("InputAggregator", std::string("runOnce failed: ") + error.what(), LogLevel::Error);
      }
    } catch (const std::exception& error) {
      logLine("InputAggregator", std::string("runOnce failed: ") + error.what(), LogLevel::Error);
    }
    return false;
  }

  void prune(bool onlyWhenDue) {
    InputDataPruner pruner(*clock, *preferences, [this] { return prepareDatabase(); }, &quitting);
    if (onlyWhenDue && !pruner.isDue()) return;
    // Nothing stored, nothing to keep within retention; no file is made.
    if (!databaseExists()) return;
    // Raw rows not yet counted would take their words and samples along.
    aggregate();
    if (!quitting.isInterrupted()) pruner.pruneNow();
  }
};

}  // namespace internal

namespace {

using internal::InputJobs;

constexpr int kAggregationIntervalMs = 60 * 1000;
constexpr int kPruneIntervalMs = 6 * 60 * 60 * 1000;

CapturedKeyPress toKeyPress(const platform::CapturedKey& key) {
  return {key.keyCode, key.modifiers, key.characters, key.keyboardGrabbed, key.focusProcess, key.focusWindowChanged};
}

CapturedPointerEvent toPointerEvent(const platform::CapturedPointer& p) {
  return {p.kind, p.button, p.x, p.y, p.screenID, p.scrollDX, p.scrollDY};
}

// A job that gives way to a quit: skipped when the quit came first, else
// interrupted by it; it runs in a data-access scope of its own.
void submitDroppable(SerialQueue& queue, const std::shared_ptr<InputJobs>& jobs, const char* scope,
                     std::function<void(InputJobs&)> work) {
  queue.submit([jobs, scope, work = std::move(work)] {
    if (jobs->quitting.isInterrupted()) return;
    DataAccessContext::withScope(DataAccessScope::background(scope), [&] { work(*jobs); });
  });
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

// The tracker's half that its flush jobs share.
struct InputEventTracker::Shared {
  std::shared_ptr<InputJobs> jobs;
  InputEventRecorder recorder;
  std::function<std::string()> deviceId;
  std::atomic<bool> failureLogged{false};

  Shared(std::shared_ptr<InputJobs> jobs, InputCaptureContextProvider context,
         platform::SecureInputSource* secureInput, std::function<std::string()> deviceId)
      : jobs(std::move(jobs)),
        recorder(*this->jobs->clock, std::move(context), secureInput),
        deviceId(std::move(deviceId)) {}

  // Writes the buffers and counts what it wrote; returns whether another
  // flush is wanted (a failed batch went back, or key presses still wait for
  // their field). `last`: what is held comes along as secure.
  bool flush(bool last = false) {
    auto batch = recorder.takeBatch(last ? InputEventRecorder::Held::failClosed : InputEventRecorder::Held::wait);
    const bool held = recorder.heldKeystrokes() > 0;
    if (batch.empty()) return held;
    std::filesystem::path database;
    try {
      database = jobs->prepareDatabase();
      InputDatabase::writeBatch(database, batch, deviceId());
      failureLogged = false;
    } catch (const std::exception& error) {
      if (!failureLogged.exchange(true)) {
        logLine("InputEventTracker", std::string("flush error: ") + error.what(), LogLevel::Error);
      }
      return recorder.restoreBatch(std::move(batch)) || held;
    }
    countWritten(database);
    return held;
  }

  // The rows just written are counted at once, so the words and heat-map
  // cells a screen shows are as fresh as the raw rows; the 60 s pass counts
  // what this misses. Gives way to a quit like any aggregation pass.
  void countWritten(const std::filesystem::path& database) {
    if (jobs->quitting.isInterrupted()) return;
    DataAccessContext::withScope(DataAccessScope::background("input-aggregation"),
                                 [&] { jobs->aggregate(database); });
  }
};

InputEventTracker::InputEventTracker(Dependencies dependencies, QObject* parent)
    : QObject(parent), m_deps([&] {
        dependencies.environment = dependencies.environment.completed();
        if (!dependencies.deviceId) dependencies.deviceId = [] { return DeviceInfo::current().id; };
        return std::move(dependencies);
      }()) {
  auto context = m_deps.context ? m_deps.context : InputCaptureContextProvider([] {
    return InputCaptureContext{};  // unknown: nothing is recorded
  });
  m_shared = std::make_shared<Shared>(std::make_shared<InputJobs>(m_deps.environment), std::move(context),
                                      m_deps.secureInput, m_deps.deviceId);
  m_flushTimer.setObjectName(QStringLiteral("kelvra.input-event-flush"));
  m_flushTimer.setSingleShot(true);
  m_flushTimer.setInterval(m_deps.flushDelayMs);
  connect(&m_flushTimer, &QTimer::timeout, this, &InputEventTracker::onFlushTimer);
  reloadSettings();
}

InputEventTracker::~InputEventTracker() {
  if (m_running) stop();
}

InputEventRecorder& InputEventTracker::recorder() { return m_shared->recorder; }

bool InputEventTracker::start() {
  if (m_running) return true;
  reloadSettings();
  auto& recorder = m_shared->recorder;
  recorder.setRunning(true);
  platform::InputCaptureSource::Listener listener;
  // The capture source stops before the tracker goes: `this` outlives these.
  listener.keyPress = [this, &recorder](const platform::CapturedKey& key) {
    const auto outcome = recorder.recordKeyPress(toKeyPress(key));
    if (outcome.pauseRequested) {
      QMetaObject::invokeMethod(this, [this] { pause(kDefaultPauseSeconds); }, Qt::QueuedConnection);
    }
    if (outcome.scheduleFlush) requestFlush();
  };
  listener.pointer = [this, &recorder](const platform::CapturedPointer& pointer) {
    if (recorder.recordPointerEvent(toPointerEvent(pointer)).scheduleFlush) requestFlush();
  };
  listener.focusWindowChanged = [&recorder] { recorder.recordFocusWindowChange(); };
  if (!m_deps.capture->start(std::move(listener))) {
    recorder.setRunning(false);
    return false;
  }
  if (m_deps.secureInput) m_deps.secureInput->start();
  m_running = true;
  return true;
}

void InputEventTracker::stop(FlushWait wait) {
  if (m_running) m_deps.capture->stop();
  m_running = false;
  m_shared->recorder.setRunning(false);
  m_flushTimer.stop();
  // Through the queue, so this flush never overlaps a timed one.
  submitFlush(true);
  if (wait == FlushWait::untilWritten) {
    if (!m_deps.environment.queue->waitForIdle(InputTrackingServices::kQuitWaitMs)) {
      logLine("InputEventTracker", "stop: the last events are still being written", LogLevel::Warning);
    }
  }
}

void InputEventTracker::reloadSettings() {
  m_shared->recorder.applySettings(InputTrackingSettings::fromPreferences(*m_deps.environment.preferences));
}

void InputEventTracker::pause(double seconds) {
  const double until = m_deps.environment.clock->secondsSince1970() + seconds;
  m_shared->recorder.setPausedUntil(until);
  m_deps.environment.preferences->setDouble(InputTrackingKeys::kPausedUntil, until);
  QMetaObject::invokeMethod(this, [this] { Q_EMIT inputEventTrackerDidChangePauseState(); }, Qt::QueuedConnection);
}

void InputEventTracker::resume() {
  m_shared->recorder.setPausedUntil(0);
  m_deps.environment.preferences->remove(InputTrackingKeys::kPausedUntil);
  QMetaObject::invokeMethod(this, [this] { Q_EMIT inputEventTrackerDidChangePauseState(); }, Qt::QueuedConnection);
}

void InputEventTracker::deleteAllData(std::function<void(const std::string& error)> done) {
  m_shared->recorder.takeBatch(InputEventRecorder::Held::failClosed);
  // Never dropped at quit: the user asked for it.
  m_deps.environment.queue->submit([jobs = m_shared->jobs, done = std::move(done)] {
    std::string failure;
    try {
      InputDatabase::deleteAllData(jobs->prepareDatabase(), &jobs->quitting);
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

void InputEventTracker::onFlushTimer() { submitFlush(); }

void InputEventTracker::submitFlush(bool last) {
  // Never dropped at quit: it holds what the user typed last.
  m_deps.environment.queue->submit([shared = m_shared, self = QPointer<InputEventTracker>(this), last] {
    if (!shared->flush(last)) return;
    postToMainThread([self] {
      if (self) self->requestFlush();
    });
  });
}

void InputEventTracker::flush() {
  if (m_shared->flush()) requestFlush();
}

// --- InputAggregatorService --------------------------------------------------

InputAggregatorService::InputAggregatorService(InputServiceEnvironment environment, QObject* parent)
    : QObject(parent), m_env(environment.completed()), m_jobs(std::make_shared<InputJobs>(m_env)) {
  m_timer.setObjectName(QStringLiteral("kelvra.input-aggregation"));
  m_timer.setInterval(kAggregationIntervalMs);
  m_timer.setTimerType(timerTypeForLeeway(std::chrono::milliseconds(kAggregationIntervalMs), std::chrono::seconds(15)));
  connect(&m_timer, &QTimer::timeout, this, [this] {
    submitDroppable(*m_env.queue, m_jobs, "input-aggregation", [](InputJobs& jobs) { jobs.aggregate(); });
  });
}

InputAggregatorService::~InputAggregatorService() {
  stop();
  m_jobs->quitting.interrupt();
}

void InputAggregatorService::start() {
  if (!m_timer.isActive()) m_timer.start();
}

void InputAggregatorService::stop() { m_timer.stop(); }

bool InputAggregatorService::runOnce() { return m_jobs->aggregate(); }

// --- InputDataPrunerService --------------------------------------------------

InputDataPrunerService::InputDataPrunerService(InputServiceEnvironment environment, QObject* parent)
    : QObject(parent), m_env(environment.completed()), m_jobs(std::make_shared<InputJobs>(m_env)) {
  m_timer.setObjectName(QStringLiteral("kelvra.input-data-pruning"));
  m_timer.setInterval(kPruneIntervalMs);
  m_timer.setTimerType(timerTypeForLeeway(std::chrono::milliseconds(kPruneIntervalMs), std::chrono::seconds(300)));
  connect(&m_timer, &QTimer::timeout, this, [this] { submitPrune(false); });
}

InputDataPrunerService::~InputDataPrunerService() {
  stop();
  m_jobs->quitting.interrupt();
}

void InputDataPrunerService::start() {
  if (m_timer.isActive()) return;
  submitPrune(true);
  m_timer.start();
}

void InputDataPrunerService::stop() { m_timer.stop(); }

void InputDataPrunerService::submitPrune(bool onlyWhenDue) {
  submitDroppable(*m_env.queue, m_jobs, "input-data-pruning",
                  [onlyWhenDue](InputJobs& jobs) { jobs.prune(onlyWhenDue); });
}

// --- InputTrackingServices ---------------------------------------------------

InputTrackingServices::InputTrackingServices(InputEventTracker::Dependencies trackerDependencies) {
  trackerDependencies.environment = trackerDependencies.environment.completed();
  m_env = trackerDependencies.environment;
  m_tracker = std::make_unique<InputEventTracker>(std::move(trackerDependencies));
  m_aggregator = std::make_unique<InputAggregatorService>(m_env);
  m_pruner = std::make_unique<InputDataPrunerService>(m_env);
  // One quit for all three.
  m_jobs = m_tracker->m_shared->jobs;
  m_aggregator->m_jobs = m_jobs;
  m_pruner->m_jobs = m_jobs;
}

InputTrackingServices::~InputTrackingServices() {
  m_aggregator->stop();
  m_pruner->stop();
  // Queued passes and prunes are dropped and a running one rolls back; the
  // next start does them again. What was typed last is still written.
  m_jobs->quitting.interrupt();
  m_tracker->stop(InputEventTracker::FlushWait::untilWritten);
}

void InputTrackingServices::start() {
  m_tracker->start();
  m_aggregator->start();
  m_pruner->start();
}

void InputTrackingServices::stop(InputEventTracker::FlushWait wait) {
  m_tracker->stop(wait);
  m_aggregator->stop();
  // What was just written is counted at once rather than at the next start;
  // nobody waits for it, and a quit drops or interrupts it.
  submitDroppable(*m_env.queue, m_jobs, "input-aggregation", [](InputJobs& jobs) { jobs.aggregate(); });
}

void InputTrackingServices::startPruning() { m_pruner->start(); }

void InputTrackingServices::checkStoredData(std::function<void(bool hasData)> done) {
  submitDroppable(*m_env.queue, m_jobs, "input-stored-data", [done = std::move(done)](InputJobs& jobs) {
    bool hasData = false;
    try {
      hasData = jobs.databaseExists() && InputDatabase::hasStoredData(jobs.prepareDatabase());
    } catch (const std::exception& error) {
      // Offer the deletion: it is the way out of a database that fails.
      logLine("InputEventTracker", std::string("cannot tell whether input is stored: ") + error.what(),
              LogLevel::Warning);
      hasData = true;
    }
    postToMainThread([done, hasData] { done(hasData); });
  });
}

}  // namespace kelvra
