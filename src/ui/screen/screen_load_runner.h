#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "base/data_access.h"
#include "base/qt/executors.h"
#include "ui/screen/screen_context.h"

namespace kelvra {

// What a load produced: its value, or the exception it threw.
template <typename T>
class LoadResult {
 public:
  explicit LoadResult(std::shared_ptr<T> value) : m_value(std::move(value)) {}
  explicit LoadResult(std::exception_ptr error) : m_error(std::move(error)) {}

  bool ok() const { return m_value != nullptr; }
  T& value() { return *m_value; }
  const T& value() const { return *m_value; }
  std::exception_ptr error() const { return m_error; }
  // A copy of the error when it is an `E` ("what kind of failure").
  template <typename E>
  std::optional<E> errorAs() const {
    if (!m_error) return std::nullopt;
    try {
      std::rethrow_exception(m_error);
    } catch (const E& error) {
      return error;
    } catch (...) {
    }
    return std::nullopt;
  }
  // The error's text (what() of a standard exception).
  std::string errorMessage() const;

 private:
  std::shared_ptr<T> m_value;
  std::exception_ptr m_error;
};

// One screen's load lane. A load runs on the background executor, in the
// screen's data-access scope and under its trace label; one is in flight at a
// time. A newer request supersedes the older ones: a load in flight finishes
// but its result is dropped, and requests made meanwhile collapse into the
// newest. Results reach `apply` on the main thread only while the runner
// exists and the environment on show is the one the load started with.
// `isLoading` follows the newest request only.
//
// Jobs run on a worker and must not touch the view model: they get a copy of
// the environment (its services held by shared_ptr) and capture values only.
// A screen with independent loads (a summary after its main data, analytics
// beside a list) keeps one runner per lane.
class ScreenLoadRunner : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)

 public:
  struct Options {
    std::optional<DataAccessScope> scope;
    // "KelvraOverviewView.loadData": PerfTrace lines of each load, and of
    // its main-thread apply under "<label>.apply".
    std::string traceLabel;
    // The services a job works with, read when the request is made.
    std::function<ScreenEnvironment()> environment;
    // Results of loads started under another value are dropped.
    std::function<quint64()> epoch;
    // Counts as pending work while a load is under way (screenshots wait).
    QPointer<ScreenContext> pendingWorkOwner;
    // Null: the global pool.
    QThreadPool* pool = nullptr;
  };

  // A screen's runner: the context's environment, scope screen(destination).
  ScreenLoadRunner(ScreenContext* context, NavigationDestination destination, std::string traceLabel,
                   QObject* parent = nullptr);
  explicit ScreenLoadRunner(Options options, QObject* parent = nullptr);
  ~ScreenLoadRunner() override;

  // `job` is called on a worker with `const ScreenEnvironment&` (or with no
  // argument) and returns a value; `apply` gets a LoadResult of it on the
  // main thread. Returns the request's generation.
  template <typename Job, typename Apply>
  quint64 request(std::string detail, Job job, Apply apply) {
    return requestAfter(std::chrono::milliseconds(0), std::move(detail), std::move(job), std::move(apply));
  }

  // The same after a wait that counts as loading; a newer request cancels it.
  template <typename Job, typename Apply>
  quint64 requestAfter(std::chrono::milliseconds delay, std::string detail, Job job, Apply apply) {
    using Result = std::decay_t<decltype(invokeJob(job, std::declval<const ScreenEnvironment&>()))>;
    Request request;
    request.detail = std::move(detail);
    request.job = [job = std::move(job)](const ScreenEnvironment& environment) -> std::shared_ptr<void> {
      return std::make_shared<Result>(invokeJob(job, environment));
    };
    request.apply = [apply = std::move(apply)](std::shared_ptr<void> value, std::exception_ptr error) mutable {
      if (error) {
        apply(LoadResult<Result>(error));
      } else {
        apply(LoadResult<Result>(std::static_pointer_cast<Result>(std::move(value))));
      }
    };
    return enqueue(std::move(request), delay);
  }

  // Drops every request and result; isLoading turns false.
  void cancel();

  bool isLoading() const { return m_isLoading; }
  quint64 generation() const { return m_generation; }
  // Whether `generation` is still the newest request.
  bool isCurrent(quint64 generation) const { return generation == m_generation; }

 Q_SIGNALS:
  void isLoadingChanged();

 private:
  struct Request {
    quint64 generation = 0;
    quint64 epoch = 0;
    std::string detail;
    ScreenEnvironment environment;
    std::function<std::shared_ptr<void>(const ScreenEnvironment&)> job;
    std::function<void(std::shared_ptr<void>, std::exception_ptr)> apply;
  };

  template <typename Job>
  static decltype(auto) invokeJob(Job& job, const ScreenEnvironment& environment) {
    if constexpr (std::is_invocable_v<Job&, const ScreenEnvironment&>) {
      return job(environment);
    } else {
      return job();
    }
  }

  quint64 enqueue(Request request, std::chrono::milliseconds delay);
  void start(Request request);
  void finished(quint64 generation, std::shared_ptr<void> value, std::exception_ptr error);
  void updateLoading();
  quint64 currentEpoch() const;

  Options m_options;
  QTimer m_delay;
  quint64 m_generation = 0;
  bool m_inFlight = false;
  // The newest request's apply; older ones are gone with their requests.
  quint64 m_applyGeneration = 0;
  quint64 m_applyEpoch = 0;
  std::function<void(std::shared_ptr<void>, std::exception_ptr)> m_apply;
  std::optional<Request> m_waiting;  // queued behind the load in flight, or delayed
  bool m_isLoading = false;
  ScreenContext::PendingWork m_pending;
};

template <typename T>
std::string LoadResult<T>::errorMessage() const {
  if (!m_error) return {};
  try {
    std::rethrow_exception(m_error);
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
  }
  return "Unknown error";
}

}  // namespace kelvra
