#pragma once

#include <atomic>

#include "platform/power/power_profile_source.h"

namespace kelvra::platform {

class FakePowerProfileSource final : public PowerProfileSource {
 public:
  explicit FakePowerProfileSource(bool powerSaver = false) : m_powerSaver(powerSaver) {}
  bool isPowerSaverActive() const override {
    ++m_questions;
    return m_powerSaver;
  }
  void setPowerSaver(bool on) { m_powerSaver = on; }
  int questions() const { return m_questions; }

 private:
  std::atomic<bool> m_powerSaver;
  mutable std::atomic<int> m_questions{0};
};

}  // namespace kelvra::platform
