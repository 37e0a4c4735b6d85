#pragma once

#include <QObject>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/front_window/front_window_source.h"
#include "platform/front_window/window_identity.h"

struct xcb_connection_t;
class QSocketNotifier;

namespace kelvra::platform {

// The X11 front window: watches _NET_ACTIVE_WINDOW on the root window through
// property-change events read from the connection's socket by the Qt event
// loop, and resolves the active window to an application identifier. Main
// thread only.
class XcbFrontWindowSource final : public QObject, public FrontWindowSource {
  Q_OBJECT
 public:
  // Connects to `displayName` (empty: $DISPLAY). Check isAvailable().
  XcbFrontWindowSource(const AppRegistry& registry, const std::string& displayName = {},
                       QObject* parent = nullptr);
  ~XcbFrontWindowSource() override;

  bool isAvailable() const override { return m_connection != nullptr; }
  FrontApplicationId frontmostApplication() override;
  void setActivationListener(ActivationListener listener) override { m_listener = std::move(listener); }
  // The process id from _NET_WM_PID; no title.
  FrontWindowDetails frontWindowDetails() override;

  // The properties of one window (exposed for tests and diagnostics).
  WindowIdentity identityOf(uint32_t window);

 private:
  void onSocketActivated();
  FrontWindowDetails resolveFront();
  void deliver(const FrontWindowDetails& front);
  void handleEvent(const void* event);
  void disconnectAfterError();
  uint32_t activeWindow();
  std::vector<uint8_t> rawProperty(uint32_t window, uint32_t property, uint32_t type, uint8_t* format);
  uint32_t atom(const char* name);

  const AppRegistry& m_registry;
  xcb_connection_t* m_connection = nullptr;
  uint32_t m_root = 0;
  uint32_t m_atomActiveWindow = 0;
  QSocketNotifier* m_notifier = nullptr;
  ActivationListener m_listener;
  // The window a listener call under way reports.
  std::optional<FrontWindowDetails> m_delivering;
};

}  // namespace kelvra::platform
