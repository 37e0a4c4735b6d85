#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

namespace kelvra::platform {

// Why nobody is using this session. Each reason holds on its own; tracking
// pauses while any holds and resumes only when none does.
enum class PauseReason : std::uint8_t {
  asleep,         // between PrepareForSleep(true) and PrepareForSleep(false)
  lockRequested,  // the session was asked to lock (Lock) and no locker has said it is locked
  locked,         // a locker says the session is locked (LockedHint)
  inactive,       // another session has the seat (user switch)
  screenSaver,    // the screen saver (screen blanking) is active
};

const char* pauseReasonName(PauseReason reason);

// A set of pause reasons.
class PauseReasons {
 public:
  PauseReasons() = default;
  PauseReasons(std::initializer_list<PauseReason> reasons) {
    for (auto reason : reasons) set(reason, true);
  }
  bool holds(PauseReason reason) const { return (m_bits & bit(reason)) != 0; }
  void set(PauseReason reason, bool holds) {
    m_bits = holds ? (m_bits | bit(reason)) : (m_bits & ~bit(reason));
  }
  bool empty() const { return m_bits == 0; }
  bool operator==(const PauseReasons&) const = default;
  // "locked, asleep"; "none" when empty.
  std::string describe() const;

 private:
  static std::uint8_t bit(PauseReason reason) {
    return static_cast<std::uint8_t>(1u << static_cast<unsigned>(reason));
  }
  std::uint8_t m_bits = 0;
};

// One reason starting or ending to hold. A source may report a state that
// already holds again (a property sent twice); receivers treat it as a state,
// not a toggle.
struct SessionStateChange {
  PauseReason reason;
  bool holds;
  bool operator==(const SessionStateChange&) const = default;
};

// Reports the session's pause reasons on the owner's thread (the main thread).
class SessionEventSource {
 public:
  using Listener = std::function<void(SessionStateChange)>;
  virtual ~SessionEventSource() = default;
  // Replaces any earlier listener; an empty function stops delivery.
  virtual void setListener(Listener listener) = 0;
  // The reasons that hold now, as far as the source can ask (at start, so
  // that a start on a locked or switched-away session records nothing).
  virtual PauseReasons currentPauseReasons() = 0;
};

// logind on the system bus and the screen saver on the session bus; a source
// that only logs when neither bus is reachable.
std::unique_ptr<SessionEventSource> createLinuxSessionEventSource();

}  // namespace kelvra::platform
