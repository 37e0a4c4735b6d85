#pragma once

#include <memory>

namespace kelvra::platform {

// A hold on system sleep: while it lives the system waits (for a while, as
// the system allows) before it sleeps. Dropping it lets the sleep go ahead;
// it may be dropped on any thread.
class SleepDelay {
 public:
  virtual ~SleepDelay() = default;
};

// Takes holds on system sleep, so that a program can finish what must be
// done before the machine sleeps (logind's "delay" inhibitor).
class SleepInhibiting {
 public:
  virtual ~SleepInhibiting() = default;
  // Asks for a hold and returns at once; the system's grant may come a
  // moment later. None when the system offers no such delay.
  virtual std::unique_ptr<SleepDelay> delaySleep() = 0;
};

// logind on the system bus; none when there is no system bus.
std::unique_ptr<SleepInhibiting> createLinuxSleepInhibitor();

}  // namespace kelvra::platform
