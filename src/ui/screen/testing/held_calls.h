#pragma once

// Test doubles whose calls block on their worker thread until the test
// answers them, so tests decide the order in which loads finish; each call
// records its thread and data-access scope.

#include <any>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "base/data_access.h"
#include "store/models.h"
#include "tests/support/event_waits.h"

namespace kelvra::testing {

// One call made on a worker; it returns once answered or failed.
class HeldCall {
 public:
  std::string operation;
  FilterSnapshot filters;
  std::optional<std::string> app;
  int limit = 0;
  std::thread::id thread;
  std::optional<DataAccessScope> scope;

  void answer(std::any value) {
    std::lock_guard lock(m_mutex);
    m_value = std::move(value);
    m_done = true;
    m_ready.notify_all();
  }
  template <typename E>
  void fail(E error) {
    std::lock_guard lock(m_mutex);
    m_error = std::make_exception_ptr(std::move(error));
    m_done = true;
    m_ready.notify_all();
  }
  bool isAnswered() const {
    std::lock_guard lock(m_mutex);
    return m_done;
  }

  template <typename T>
  T wait() {
    std::unique_lock lock(m_mutex);
    m_ready.wait(lock, [this] { return m_done; });
    if (m_error) std::rethrow_exception(m_error);
    return std::any_cast<T>(m_value);
  }

 private:
  mutable std::mutex m_mutex;
  std::condition_variable m_ready;
  bool m_done = false;
  std::any m_value;
  std::exception_ptr m_error;
};

// The calls of one fake, in the order they were made. Operations with an
// automatic answer return at once; all others wait for the test.
class HeldCallLog {
 public:
  ~HeldCallLog() { releaseAll(); }

  std::shared_ptr<HeldCall> record(const std::string& operation, const FilterSnapshot& filters,
                                   std::optional<std::string> app = {}, int limit = 0) {
    auto call = std::make_shared<HeldCall>();
    call->operation = operation;
    call->filters = filters;
    call->app = std::move(app);
    call->limit = limit;
    call->thread = std::this_thread::get_id();
    call->scope = DataAccessContext::current();
    std::function<std::any(const HeldCall&)> automatic;
    bool released = false;
    {
      std::lock_guard lock(m_mutex);
      m_calls.push_back(call);
      released = m_released;
      if (auto it = m_automatic.find(operation); it != m_automatic.end()) automatic = it->second;
    }
    if (released) {
      call->fail(std::runtime_error("released"));
    } else if (automatic) {
      call->answer(automatic(*call));
    }
    return call;
  }

  // Answers every later call of `operation` at once.
  void answerAutomatically(const std::string& operation,
                           std::function<std::any(const HeldCall&)> answer) {
    std::lock_guard lock(m_mutex);
    m_automatic[operation] = std::move(answer);
  }

  int count(const std::string& operation) const {
    std::lock_guard lock(m_mutex);
    int n = 0;
    for (const auto& call : m_calls) n += call->operation == operation ? 1 : 0;
    return n;
  }

  // The first call of `operation` the test has not taken yet, waiting (and
  // pumping events) until one is made; null after the timeout.
  std::shared_ptr<HeldCall> next(const std::string& operation, int timeoutMs = 5000) {
    std::shared_ptr<HeldCall> found;
    waitUntil(
        [&] {
          std::lock_guard lock(m_mutex);
          for (const auto& call : m_calls) {
            if (call->operation == operation && !m_taken.count(call.get())) {
              m_taken.insert({call.get(), true});
              found = call;
              return true;
            }
          }
          return false;
        },
        timeoutMs);
    return found;
  }

  // Lets every waiting call return (with an error), so no worker stays
  // blocked, and fails every later one at once: a load still queued on the
  // pool at teardown must not wait for an answer that never comes.
  void releaseAll() {
    std::deque<std::shared_ptr<HeldCall>> calls;
    {
      std::lock_guard lock(m_mutex);
      m_released = true;
      calls = m_calls;
    }
    for (const auto& call : calls) {
      if (!call->isAnswered()) call->fail(std::runtime_error("released"));
    }
  }

 private:
  mutable std::mutex m_mutex;
  std::deque<std::shared_ptr<HeldCall>> m_calls;
  std::map<const HeldCall*, bool> m_taken;
  std::map<std::string, std::function<std::any(const HeldCall&)>> m_automatic;
  bool m_released = false;
};

}  // namespace kelvra::testing
