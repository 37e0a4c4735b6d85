#pragma once

#include "platform/app_control/app_window_controller.h"

namespace kelvra::platform {

// Records every request; the answers are set by the test.
class FakeAppWindowController final : public AppWindowController {
 public:
  std::vector<unsigned> windows;
  bool minimizeAnswer = true;
  bool closeAnswer = true;
  AppHidePlace place = AppHidePlace::minimized;
  std::vector<std::string> calls;  // "minimize:<id>", "close:<id>", "restore:<id>", "float:<title>"

  std::vector<unsigned> windowsOf(const AppWindowQuery&) override { return windows; }
  bool minimizeWindows(const AppWindowQuery& app) override {
    calls.push_back("minimize:" + app.identifier);
    return minimizeAnswer;
  }
  bool closeWindows(const AppWindowQuery& app) override {
    calls.push_back("close:" + app.identifier);
    return closeAnswer;
  }
  bool restoreWindows(const AppWindowQuery& app) override {
    calls.push_back("restore:" + app.identifier);
    return true;
  }
  AppHidePlace hidePlace() const override { return place; }
  bool floatOwnWindowsWithoutFocus(const std::string& title) override {
    calls.push_back("float:" + title);
    return true;
  }
  bool activateWindow(unsigned window) override {
    calls.push_back("activate:" + std::to_string(window));
    return true;
  }
};

}  // namespace kelvra::platform
