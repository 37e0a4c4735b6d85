#include "tracking/screen_time_auto_save_writer.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QThreadPool>

#include <cmath>
#include <utility>

#include "base/data_access.h"
#include "base/heap_memory.h"
#include "base/perf_trace.h"
#include "tracking/local_time.h"

namespace kelvra {

namespace {

constexpr const char* kScopeReason = "screen-time-autosave";

std::string decimalSeconds(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f", value);
  return buffer;
}

ScreenTimeAutoSaveWriter::BackgroundRunner threadPoolRunner(QObject* context) {
  return [context = QPointer<QObject>(context)](std::function<void()> work, std::function<void()> done) {
    QThreadPool::globalInstance()->start([context, work = std::move(work), done = std::move(done)] {
      DataAccessContext::withScope(DataAccessScope::background(kScopeReason), [&] { work(); });
      QMetaObject::invokeMethod(
          QCoreApplication::instance(),
          [context, done] {
            if (context) done();
          },
          Qt::QueuedConnection);
    });
  };
}

}  // namespace

RefreshTimerSpec refreshTimerSpecFor(const std::string& setting) {
  if (setting == "30s") return {30, 5};
  if (setting == "1m") return {60, 9};
  if (setting == "15m") return {900, 60};
  if (setting == "30m") return {1800, 60};
  return {300, 45};
}

ScreenTimeAutoSaveWriter::ScreenTimeAutoSaveWriter(Dependencies dependencies, QObject* parent)
    : QObject(parent),
      m_deps(std::move(dependencies)),
      m_launchDate(m_deps.clock->now()),
      m_maker(std::make_shared<ScreenTimeSnapshotMaker>(m_deps.rewritePolicy)) {
  if (!m_deps.runInBackground) m_deps.runInBackground = threadPoolRunner(this);
}

ScreenTimeAutoSaveWriter::~ScreenTimeAutoSaveWriter() = default;

void ScreenTimeAutoSaveWriter::start(std::shared_ptr<SnapshotDataSource> dataService) {
  m_dataService = std::move(dataService);
  if (m_deps.prepareDatabase) m_deps.runInBackground(m_deps.prepareDatabase, [] {});
  if (!m_timer) scheduleRefreshTimer();
  if (!m_observing) {
    m_observing = true;
    scheduleDayChange();
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
      connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) onApplicationBecameActive();
      });
    }
  }
  PerfTrace::log("ScreenTimeAutoSaveWriter initial write scheduled delay=" + decimalSeconds(kInitialWriteDelay) + "s");
  requestWrite(kInitialWriteDelay);
}

void ScreenTimeAutoSaveWriter::stop() {
  m_timer.reset();
  m_pendingTask.reset();
  m_heldTask.reset();
  m_dayChangeTimer.reset();
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    disconnect(app, &QGuiApplication::applicationStateChanged, this, nullptr);
  }
  m_observing = false;
}

void ScreenTimeAutoSaveWriter::updateRefreshInterval() {
  if (!m_dataService) return;
  m_timer.reset();
  scheduleRefreshTimer();
  requestWrite(0);
}

void ScreenTimeAutoSaveWriter::scheduleRefreshTimer() {
  const auto spec = refreshTimerSpecFor(m_deps.refreshSetting ? m_deps.refreshSetting() : std::string());
  m_timer = m_deps.scheduler->every(spec.interval, spec.tolerance, [this] { requestWrite(0); });
  PerfTrace::log("ScreenTimeAutoSaveWriter refresh interval set to " +
                 std::to_string(static_cast<long long>(spec.interval)) +
                 "s tolerance=" + std::to_string(static_cast<long long>(spec.tolerance)) + "s");
}

void ScreenTimeAutoSaveWriter::scheduleDayChange() {
  // Linux has no calendar-day notification: wake at the next local midnight.
  const auto now = m_deps.clock->now();
  const auto tomorrow = local_time::addDays(local_time::startOfDay(now), 1);
  if (!tomorrow) return;
  const double seconds = std::chrono::duration<double>(*tomorrow - now).count() + 1.0;
  m_dayChangeTimer = m_deps.scheduler->after(seconds, [this] {
    requestWrite(0);
    scheduleDayChange();
  });
}

void ScreenTimeAutoSaveWriter::onApplicationBecameActive() {
  if (m_observing) requestWrite();
}

void ScreenTimeAutoSaveWriter::onSessionRecorded() {
  if (m_observing) requestWrite();
}

void ScreenTimeAutoSaveWriter::requestWrite(std::optional<double> delay) {
  if (!m_dataService) return;
  if (m_isWriting) {
    m_needsWriteAfterCurrent = true;
    PerfTrace::log("ScreenTimeAutoSaveWriter.requestWrite coalesced: write already active");
  }
  m_pendingTask.reset();
  double d = delay.value_or(kDebounceInterval);
  const double elapsed = std::chrono::duration<double>(m_deps.clock->now() - m_launchDate).count();
  const double remaining = std::max(0.0, kInitialWriteDelay - elapsed);
  if (remaining > d) d = remaining;
  m_pendingTask = m_deps.scheduler->after(d, [this] {
    // Runs from the timer itself: release the handle after this call returns.
    auto finished = std::move(m_pendingTask);
    writeNow();
    QMetaObject::invokeMethod(this, [handle = std::shared_ptr<ScheduledTimer>(std::move(finished))] {}, Qt::QueuedConnection);
  });
}

void ScreenTimeAutoSaveWriter::writeNow() {
  if (!m_dataService) return;
  if (m_isWriting) {
    m_needsWriteAfterCurrent = true;
    PerfTrace::log("ScreenTimeAutoSaveWriter.writeNow deferred: write already active");
    return;
  }
  m_isWriting = true;
  const double started = PerfTrace::begin("ScreenTimeAutoSaveWriter.writeNow");
  SnapshotInputs inputs;
  inputs.now = m_deps.clock->now();
  if (m_deps.trackerState) inputs.tracker = m_deps.trackerState();
  inputs.historyDays = 365;
  inputs.snapshotFile = m_deps.snapshotFile;
  auto canonicalPath = m_deps.canonicalDatabasePath;
  auto device = m_deps.device;
  auto source = m_dataService;
  auto retryAfter = std::make_shared<std::optional<double>>();
  m_deps.runInBackground(
      [inputs, canonicalPath, device, source, maker = m_maker, retryAfter]() mutable {
        // Both read files; neither belongs on the main thread.
        inputs.device = device ? device() : DeviceInfo::current();
        if (canonicalPath) inputs.canonicalDatabasePath = canonicalPath();
        if (maker->write(inputs, *source) == ScreenTimeSnapshotMaker::Outcome::deferred) {
          *retryAfter = maker->retryAfter();
        }
        // A cycle follows the screens' reloads (a tick, a stored session):
        // what both left free goes back to the system.
        releaseFreedHeapMemory();
      },
      [this, generationTime = inputs.now, started, retryAfter] {
        m_retryAfter = *retryAfter;
        afterSnapshot(generationTime, started);
      });
}

void ScreenTimeAutoSaveWriter::afterSnapshot(Clock::TimePoint generationTime, double started) {
  // A newer write is on its way; that cycle exports the fresher data.
  if (m_needsWriteAfterCurrent) {
    PerfTrace::log("ScreenTimeAutoSaveWriter.formattedAutoExport deferred: newer write requested");
    finishCycle(started);
    return;
  }
  if (m_deps.shouldRunFormattedAutoExport && m_deps.formattedAutoExport && m_deps.shouldRunFormattedAutoExport()) {
    m_deps.runInBackground(
        [exportFormatted = m_deps.formattedAutoExport, generationTime] {
          DataAccessContext::withScope(DataAccessScope::background("formatted-auto-export"),
                                       [&] { exportFormatted(generationTime); });
        },
        [this, started] { finishCycle(started); });
    return;
  }
  finishCycle(started);
}

void ScreenTimeAutoSaveWriter::finishCycle(double started) {
  PerfTrace::end("ScreenTimeAutoSaveWriter.writeNow", started);
  m_isWriting = false;
  const auto retryAfter = std::exchange(m_retryAfter, std::nullopt);
  // A rewrite the maker held back goes when its time comes: a pending
  // request, which later requests push back, could come too late.
  m_heldTask.reset();
  if (retryAfter) {
    m_heldTask = m_deps.scheduler->after(*retryAfter, [this] {
      auto finished = std::move(m_heldTask);
      writeNow();
      QMetaObject::invokeMethod(this, [handle = std::shared_ptr<ScheduledTimer>(std::move(finished))] {},
                                Qt::QueuedConnection);
    });
  }
  Q_EMIT writeCycleFinished();
  if (m_needsWriteAfterCurrent) {
    m_needsWriteAfterCurrent = false;
    requestWrite();
  }
}

}  // namespace kelvra
