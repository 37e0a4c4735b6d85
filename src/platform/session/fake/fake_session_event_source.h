#pragma once

#include "platform/session/session_event_source.h"

namespace kelvra::platform {

class FakeSessionEventSource final : public SessionEventSource {
 public:
  void setListener(Listener listener) override { m_listener = std::move(listener); }
  PauseReasons currentPauseReasons() override { return m_current; }

  // What currentPauseReasons() answers, without telling the listener.
  void setCurrentSilently(PauseReasons reasons) { m_current = reasons; }
  void send(PauseReason reason, bool holds) {
    m_current.set(reason, holds);
    if (m_listener) m_listener({reason, holds});
  }

 private:
  Listener m_listener;
  PauseReasons m_current;
};

}  // namespace kelvra::platform
