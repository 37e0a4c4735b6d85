#pragma once

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/front_window/front_window_source.h"
#include "platform/front_window/shell_extension.h"

namespace kelvra {

// How the front window is seen on this session, as the settings window and
// onboarding show it.
struct WindowTrackingState {
  platform::FrontWindowBackend backend = platform::FrontWindowBackend::none;
  bool waylandSession = false;
  bool reportingWindows = false;  // windows are reported now
  // Only on GNOME Shell; notInstalled elsewhere.
  platform::ShellExtensionState extension = platform::ShellExtensionState::notInstalled;
};

// The plain words for a state.
struct WindowTrackingDescription {
  std::string source;  // which window system reports the front window
  std::string status;  // short: "Tracking", "Not tracking"
  std::string detail;  // what works, and what the user must do, in a sentence or two
  bool healthy = false;
  bool offersExtensionInstall = false;  // GNOME: the install button makes sense
};
WindowTrackingDescription describeWindowTracking(const WindowTrackingState& state);

// What the settings window and onboarding ask of the live tracking: how the
// front window is seen, and the GNOME Shell extension's installation. Main
// thread; callbacks run on the main thread, never inside the call.
class WindowTrackingControlling {
 public:
  virtual ~WindowTrackingControlling() = default;
  virtual WindowTrackingState state() const = 0;
  // Asks the shell again how the extension stands, then calls `done`.
  virtual void refresh(std::function<void()> done) = 0;
  // Installs the extension for this user; `done` gets "" or the error's text.
  virtual void installShellExtension(std::function<void(std::string error)> done) = 0;

  // `listener` runs whenever state() changed by itself (a shell extension
  // switched off or on while Kelvra runs), until its id is removed.
  // Listening changes nothing observed, hence const.
  int addChangeListener(std::function<void()> listener) const;
  void removeChangeListener(int id) const;

 protected:
  void notifyChanged();
  std::size_t changeListenerCount() const { return m_changeListeners.size(); }

 private:
  mutable std::map<int, std::function<void()>> m_changeListeners;
  mutable int m_lastListenerId = 0;
};

// Answers with a fixed state and records installs; for tests, the demo and
// screenshots, which must touch nothing.
class FakeWindowTrackingControl final : public WindowTrackingControlling {
 public:
  explicit FakeWindowTrackingControl(WindowTrackingState state = {}) : m_state(state) {}
  WindowTrackingState state() const override { return m_state; }
  void refresh(std::function<void()> done) override { pendingRefreshes.push_back(std::move(done)); }
  void installShellExtension(std::function<void(std::string)> done) override {
    pendingInstalls.push_back(std::move(done));
  }
  // A new state, told to the change listeners as the live control does.
  void setState(WindowTrackingState state) {
    m_state = state;
    notifyChanged();
  }

  using WindowTrackingControlling::changeListenerCount;

  std::vector<std::function<void()>> pendingRefreshes;
  std::vector<std::function<void(std::string)>> pendingInstalls;

 private:
  WindowTrackingState m_state;
};

// The live control over the tracker's front-window source and the GNOME
// Shell extension installer. When the source starts or stops reporting, it
// asks the shell again and then tells its change listeners.
class LiveWindowTrackingControl final : public QObject, public WindowTrackingControlling {
 public:
  LiveWindowTrackingControl(std::unique_ptr<platform::FrontWindowSource> frontWindow, bool waylandSession,
                            std::unique_ptr<platform::ShellExtensionInstalling> installer);
  ~LiveWindowTrackingControl() override;

  WindowTrackingState state() const override;
  void refresh(std::function<void()> done) override;
  void installShellExtension(std::function<void(std::string error)> done) override;

 private:
  std::unique_ptr<platform::FrontWindowSource> m_frontWindow;
  std::unique_ptr<platform::ShellExtensionInstalling> m_installer;
  bool m_waylandSession;
  platform::ShellExtensionState m_extension = platform::ShellExtensionState::notInstalled;
};

}  // namespace kelvra
