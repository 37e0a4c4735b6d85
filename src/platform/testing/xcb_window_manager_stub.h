#pragma once

#include <cstdint>
#include <string>

namespace kelvra::platform::testing {

// Plays the window manager's part in X11 tests: creates client windows with
// WM_CLASS, sets _NET_ACTIVE_WINDOW on the root window, finds other clients'
// windows and asks them to close, on its own connection to $DISPLAY. Keeps
// xcb out of the tests that use it.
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

  // Another client's windows, as a window manager sees them: the first
  // top-level window whose title (_NET_WM_NAME, else WM_NAME) is `title`
  // (0: none), whether it is mapped, and the close button (WM_DELETE_WINDOW).
  uint32_t findTopLevelWindow(const std::string& title);
  bool isViewable(uint32_t window);
  void requestClose(uint32_t window);

 private:
  uint32_t atom(const std::string& name);
  struct Private;
  Private* d;
};

}  // namespace kelvra::platform::testing
