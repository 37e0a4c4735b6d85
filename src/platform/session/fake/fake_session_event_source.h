#pragma once

#include "platform/session/session_event_source.h"

namespace kelvra::platform {

class FakeSessionEventSource final : public SessionEventSource {
 public:
  void setListener(Listener listener) override { m_listener = std::move(listener); }
  void send(SessionEvent event) {
    if (m_listener) m_listener(event);
  }

 private:
  Listener m_listener;
};

}  // namespace kelvra::platform
