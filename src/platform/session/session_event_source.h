#pragma once

#include <functional>
#include <memory>
#include <string>

namespace kelvra::platform {

// Session changes that pause or resume tracking.
enum class SessionEvent {
  willSleep,         // the system is about to suspend
  didWake,           // the system resumed
  locked,            // the session was locked
  unlocked,          // the session was unlocked
  resignedActive,    // another session took the seat (user switch)
  becameActive,      // this session has the seat again
  screenSaverOn,     // the screen saver (screen blanking) started
  screenSaverOff,    // the screen saver ended
};

// True for the events after which nobody is looking at this session.
inline bool isPausingEvent(SessionEvent event) {
  switch (event) {
    case SessionEvent::willSleep:
    case SessionEvent::locked:
    case SessionEvent::resignedActive:
    case SessionEvent::screenSaverOn:
      return true;
    default:
      return false;
  }
}

const char* sessionEventName(SessionEvent event);

// Delivers session events on the owner's thread (the main thread).
class SessionEventSource {
 public:
  using Listener = std::function<void(SessionEvent)>;
  virtual ~SessionEventSource() = default;
  // Replaces any earlier listener; an empty function stops delivery.
  virtual void setListener(Listener listener) = 0;
};

// logind on the system bus and the screen saver on the session bus; a source
// that only logs when neither bus is reachable.
std::unique_ptr<SessionEventSource> createLinuxSessionEventSource();

}  // namespace kelvra::platform
