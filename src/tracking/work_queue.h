#pragma once

#include <functional>
#include <memory>
#include <string>

namespace kelvra {

class SerialQueue;

// Where the tracker sends its slow work, in the order it was issued.
class WorkQueue {
 public:
  virtual ~WorkQueue() = default;
  virtual void post(std::function<void()> work) = 0;
  // Waits until everything posted so far has run; false on time-out.
  virtual bool waitForIdle(int timeoutMs) = 0;
};

// The tracker's queue: one thread, jobs in order, each job carrying the
// data-access scope of the code that posted it.
class SerialWorkQueue final : public WorkQueue {
 public:
  explicit SerialWorkQueue(const std::string& label);
  ~SerialWorkQueue() override;

  void post(std::function<void()> work) override;
  bool waitForIdle(int timeoutMs) override;

 private:
  std::unique_ptr<SerialQueue> m_queue;
};

// Runs each job at once on the caller's thread (tests).
class InlineWorkQueue final : public WorkQueue {
 public:
  void post(std::function<void()> work) override { work(); }
  bool waitForIdle(int) override { return true; }
};

}  // namespace kelvra
