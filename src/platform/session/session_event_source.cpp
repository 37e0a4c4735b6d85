#include "platform/session/session_event_source.h"

namespace kelvra::platform {

const char* sessionEventName(SessionEvent event) {
  switch (event) {
    case SessionEvent::willSleep: return "will sleep";
    case SessionEvent::didWake: return "did wake";
    case SessionEvent::locked: return "locked";
    case SessionEvent::unlocked: return "unlocked";
    case SessionEvent::resignedActive: return "session inactive";
    case SessionEvent::becameActive: return "session active";
    case SessionEvent::screenSaverOn: return "screen saver on";
    case SessionEvent::screenSaverOff: return "screen saver off";
  }
  return "unknown";
}

}  // namespace kelvra::platform
