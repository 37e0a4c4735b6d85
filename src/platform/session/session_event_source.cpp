#include "platform/session/session_event_source.h"

namespace kelvra::platform {

const char* pauseReasonName(PauseReason reason) {
  switch (reason) {
    case PauseReason::asleep:
      return "asleep";
    case PauseReason::lockRequested:
      return "lock requested";
    case PauseReason::locked:
      return "locked";
    case PauseReason::inactive:
      return "session inactive";
    case PauseReason::screenSaver:
      return "screen saver";
  }
  return "unknown";
}

std::string PauseReasons::describe() const {
  std::string text;
  for (auto reason : {PauseReason::asleep, PauseReason::lockRequested, PauseReason::locked,
                      PauseReason::inactive, PauseReason::screenSaver}) {
    if (!holds(reason)) continue;
    if (!text.empty()) text += ", ";
    text += pauseReasonName(reason);
  }
  return text.empty() ? "none" : text;
}

}  // namespace kelvra::platform
