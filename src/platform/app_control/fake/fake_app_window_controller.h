#pragma once

#include "platform/app_control/app_window_controller.h"

namespace kelvra::platform {

// Records every request; the answers are set by the test.
class FakeAppWindowController final : public AppWindowController {
 public:
  std::vector<unsigned> windows;
  bool minimizeAnswer = true;
  bool closeAnswer = true;
  std::vector<std::string> calls;  // "minimize:<id>", "close:<id>"

  std::vector<unsigned> windowsOf(const AppWindowQuery&) override { return windows; }
  bool minimizeWindows(const AppWindowQuery& app) override {
    calls.push_back("minimize:" + app.identifier);
    return minimizeAnswer;
  }
  bool closeWindows(const AppWindowQuery& app) override {
    calls.push_back("close:" + app.identifier);
    return closeAnswer;
  }
  bool activateWindow(unsigned window) override {
    calls.push_back("activate:" + std::to_string(window));
    return true;
  }
};

}  // namespace kelvra::platform
