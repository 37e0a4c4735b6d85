#pragma once

#include <cstdint>
#include <string>

namespace kelvra::platform::testing {

// Plays the window manager's part in X11 tests: creates client windows with
// WM_CLASS and sets _NET_ACTIVE_WINDOW on the root window, on its own
// connection to $DISPLAY. Keeps xcb out of the tests that use it.
class XcbWindowManagerStub {
 public:
  XcbWindowManagerStub();
  ~XcbWindowManagerStub();
  XcbWindowManagerStub(const XcbWindowManagerStub&) = delete;
  XcbWindowManagerStub& operator=(const XcbWindowManagerStub&) = delete;

  bool isConnected() const;
  uint32_t createWindow(const std::string& instance, const std::string& wmClass);
  void setStringProperty(uint32_t window, const std::string& property, const std::string& type,
                         const std::string& value);
  void setCardinalProperty(uint32_t window, const std::string& property, uint32_t value);
  // 0 clears the active window.
  void activate(uint32_t window);

 private:
  uint32_t atom(const std::string& name);
  struct Private;
  Private* d;
};

}  // namespace kelvra::platform::testing
