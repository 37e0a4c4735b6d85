#pragma once

#include <functional>
#include <string>
#include <vector>

#include "blocking/enforcement/app_controlling.h"

struct xcb_connection_t;

namespace kelvra {

// App control over X11: an application's windows are found through the
// window manager's _NET_CLIENT_LIST, by _NET_WM_PID when the candidate has a
// process id (no second lookup), else by WM_CLASS instance or class name.
// "hide" asks the window manager to iconify them (WM_CHANGE_STATE);
// "terminate" asks it to close them politely (_NET_CLOSE_WINDOW) and never
// kills anything. Main thread only.
class XcbAppController final : public AppBlockControlling {
 public:
  // Opens its own connection to `displayName` (nullptr: $DISPLAY). Without a
  // display every operation answers false.
  explicit XcbAppController(std::function<void()> activateSelf, const char* displayName = nullptr);
  ~XcbAppController() override;
  XcbAppController(const XcbAppController&) = delete;
  XcbAppController& operator=(const XcbAppController&) = delete;

  bool hide(const AppBlockCandidate& app) override;
  bool terminate(const AppBlockCandidate& app) override;
  void activateSelf() override;

  // Window ids of the candidate's application, in client-list order.
  std::vector<unsigned> windowsOf(const AppBlockCandidate& app);

 private:
  unsigned atom(const char* name);
  bool sendToRoot(unsigned window, unsigned type, unsigned data0, unsigned data1);

  xcb_connection_t* m_connection = nullptr;
  unsigned m_root = 0;
  std::function<void()> m_activateSelf;
};

}  // namespace kelvra
