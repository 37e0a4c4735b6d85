#pragma once

#include <atomic>
#include <memory>

#include "platform/session/sleep_inhibitor.h"

namespace kelvra::platform {

// Counts the holds that live, and how many were ever taken.
class FakeSleepInhibitor final : public SleepInhibiting {
 public:
  std::unique_ptr<SleepDelay> delaySleep() override {
    ++m_taken;
    return std::make_unique<Hold>(m_held);
  }
  int held() const { return m_held->load(); }
  int taken() const { return m_taken.load(); }

 private:
  class Hold final : public SleepDelay {
   public:
    explicit Hold(std::shared_ptr<std::atomic<int>> count) : m_count(std::move(count)) { ++*m_count; }
    ~Hold() override { --*m_count; }

   private:
    std::shared_ptr<std::atomic<int>> m_count;
  };
  std::shared_ptr<std::atomic<int>> m_held = std::make_shared<std::atomic<int>>(0);
  std::atomic<int> m_taken{0};
};

}  // namespace kelvra::platform
