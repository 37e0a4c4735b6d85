#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kelvra {

// The application to evaluate: its identifier (desktop-file id or WM_CLASS
// name), its display name and its process id. Identifier and display name
// are trimmed on construction.
struct AppBlockCandidate {
  std::string identifier;
  std::optional<std::string> displayName;
  std::optional<std::int32_t> processIdentifier;
  // An application no desktop entry claims goes by its window's WM_CLASS
  // instance and class (its identifier is the class); a block names it by
  // either, in any letter case. Empty for an application with an entry.
  std::vector<std::string> windowClassNames;

  static AppBlockCandidate make(std::string_view identifier, std::optional<std::string_view> displayName,
                                std::optional<std::int32_t> processIdentifier);
  friend bool operator==(const AppBlockCandidate&, const AppBlockCandidate&) = default;
};

// Where hiding puts an application's windows (the notice says so).
enum class AppBlockHidePlace {
  minimized,
  scratchpad,  // sway's scratchpad: sway has no minimised state
};

// Acts on another application's windows. Implementations never kill a
// process: "terminate" asks politely. Each call may throw; the error's what()
// is shown as the failure's text.
class AppBlockControlling {
 public:
  virtual ~AppBlockControlling() = default;
  // Whether a window of the application was found and hidden (iconified).
  virtual bool hide(const AppBlockCandidate& app) = 0;
  // Whether the application was asked to close its windows.
  virtual bool terminate(const AppBlockCandidate& app) = 0;
  // Brings this application to the front.
  virtual void activateSelf() = 0;
  // Brings back what hide() hid of the application and is still hidden,
  // without focusing it; whether anything came back.
  virtual bool restore(const AppBlockCandidate& app) {
    (void)app;
    return false;
  }
  virtual AppBlockHidePlace hidePlace() const { return AppBlockHidePlace::minimized; }
  // Before the first notice: lets this process's window titled `title`
  // float without taking the focus where the window manager must be told.
  virtual void prepareNoticeWindow(const std::string& title) { (void)title; }
};

// Records every call; answers and failures are set by the test.
class FakeAppBlockController final : public AppBlockControlling {
 public:
  bool hideAnswer = true;
  bool terminateAnswer = true;
  AppBlockHidePlace place = AppBlockHidePlace::minimized;
  std::optional<std::string> failure;  // thrown as std::runtime_error by hide/terminate
  std::vector<std::string> calls;  // "hide:<id>", "terminate:<id>", "activateSelf", "restore:<id>"
  std::vector<std::string> preparedNoticeTitles;

  bool hide(const AppBlockCandidate& app) override {
    calls.push_back("hide:" + app.identifier);
    if (failure) throw std::runtime_error(*failure);
    return hideAnswer;
  }
  bool terminate(const AppBlockCandidate& app) override {
    calls.push_back("terminate:" + app.identifier);
    if (failure) throw std::runtime_error(*failure);
    return terminateAnswer;
  }
  void activateSelf() override { calls.push_back("activateSelf"); }
  bool restore(const AppBlockCandidate& app) override {
    calls.push_back("restore:" + app.identifier);
    return true;
  }
  AppBlockHidePlace hidePlace() const override { return place; }
  void prepareNoticeWindow(const std::string& title) override {
    preparedNoticeTitles.push_back(title);
  }
};

}  // namespace kelvra
