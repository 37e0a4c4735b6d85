#pragma once

#include <memory>

namespace kelvra::platform {

// Whether the machine asks programs to save power: the desktop's power
// profile set to power-saver. Heavy optional work (the browser-history
// prefetch at launch) is skipped while it is.
class PowerProfileSource {
 public:
  virtual ~PowerProfileSource() = default;
  // Asks afresh on every call and may block briefly, so call it off the main
  // thread; any thread will do. No answer means not power-saving.
  virtual bool isPowerSaverActive() const = 0;
};

// power-profiles-daemon on the system bus.
std::unique_ptr<PowerProfileSource> createLinuxPowerProfileSource();

}  // namespace kelvra::platform
