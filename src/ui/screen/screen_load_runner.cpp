#include "ui/screen/screen_load_runner.h"

#include "base/perf_trace.h"

namespace kelvra {

ScreenLoadRunner::ScreenLoadRunner(ScreenContext* context, NavigationDestination destination, std::string traceLabel,
                                   QObject* parent)
    : ScreenLoadRunner(
          [&] {
            Options options;
            options.scope = DataAccessScope::screen(destination);
            options.traceLabel = std::move(traceLabel);
            QPointer<ScreenContext> owner(context);
            options.environment = [owner] { return owner ? owner->environment() : ScreenEnvironment{}; };
            options.epoch = [owner] { return owner ? owner->environmentGeneration() : 0; };
            options.pendingWorkOwner = owner;
            return options;
          }(),
          parent) {}

ScreenLoadRunner::ScreenLoadRunner(Options options, QObject* parent) : QObject(parent), m_options(std::move(options)) {
  m_delay.setSingleShot(true);
  connect(&m_delay, &QTimer::timeout, this, [this] {
    if (!m_inFlight && m_waiting) {
      Request request = std::move(*m_waiting);
      m_waiting.reset();
      start(std::move(request));
    }
  });
}

ScreenLoadRunner::~ScreenLoadRunner() = default;

quint64 ScreenLoadRunner::currentEpoch() const { return m_options.epoch ? m_options.epoch() : 0; }

quint64 ScreenLoadRunner::enqueue(Request request, std::chrono::milliseconds delay) {
  request.generation = ++m_generation;
  request.epoch = currentEpoch();
  if (m_options.environment) request.environment = m_options.environment();
  // Only the newest request's apply is kept; older ones can never run.
  m_apply = std::move(request.apply);
  m_applyGeneration = request.generation;
  m_applyEpoch = request.epoch;
  m_delay.stop();
  if (delay.count() > 0) {
    m_waiting = std::move(request);
    m_delay.start(delay);
  } else if (m_inFlight) {
    m_waiting = std::move(request);
  } else {
    m_waiting.reset();
    start(std::move(request));
  }
  updateLoading();
  return m_generation;
}

void ScreenLoadRunner::start(Request request) {
  m_inFlight = true;
  QPointer<ScreenLoadRunner> self(this);
  auto run = [self, generation = request.generation, detail = std::move(request.detail),
              label = m_options.traceLabel, environment = std::move(request.environment),
              job = std::move(request.job)]() mutable {
    const double begun = PerfTrace::begin(label, detail);
    std::shared_ptr<void> value;
    std::exception_ptr error;
    try {
      value = job(environment);
    } catch (...) {
      error = std::current_exception();
    }
    PerfTrace::end(label, begun, detail);
    // The services and the job's captures go with the worker, not the screen.
    job = nullptr;
    environment = ScreenEnvironment{};
    postToMainThread([self, generation, value = std::move(value), error]() mutable {
      if (self) self->finished(generation, std::move(value), error);
    });
  };
  BackgroundExecutor executor(m_options.pool ? m_options.pool : QThreadPool::globalInstance());
  DataAccessContext::withOptionalScope(m_options.scope, [&] { executor.submit(std::move(run)); });
}

void ScreenLoadRunner::finished(quint64 generation, std::shared_ptr<void> value, std::exception_ptr error) {
  m_inFlight = false;
  if (generation == m_applyGeneration && m_apply) {
    auto apply = std::move(m_apply);
    m_apply = nullptr;
    if (m_applyEpoch == currentEpoch()) {
      const std::string label = m_options.traceLabel + ".apply";
      const double begun = PerfTrace::begin(label);
      apply(std::move(value), error);
      PerfTrace::end(label, begun);
    }
  }
  // apply may have made a new request; it starts on its own or waits here.
  if (!m_inFlight && m_waiting && !m_delay.isActive()) {
    Request next = std::move(*m_waiting);
    m_waiting.reset();
    start(std::move(next));
  }
  updateLoading();
}

void ScreenLoadRunner::cancel() {
  m_delay.stop();
  m_waiting.reset();
  m_apply = nullptr;
  updateLoading();
}

void ScreenLoadRunner::updateLoading() {
  const bool loading = m_apply != nullptr;
  if (loading && !m_pending.isHeld() && m_options.pendingWorkOwner) {
    m_pending = m_options.pendingWorkOwner->holdPendingWork();
  } else if (!loading) {
    m_pending.release();
  }
  if (loading == m_isLoading) return;
  m_isLoading = loading;
  Q_EMIT isLoadingChanged();
}

}  // namespace kelvra
