#include "tracking/window_tracking_control.h"

#include <QTimer>

namespace kelvra {

namespace {

using platform::FrontWindowBackend;
using platform::ShellExtensionState;

constexpr const char* kEnableStep = "enable \u201cKelvra front window\u201d in the Extensions app";

WindowTrackingDescription gnomeShell(const WindowTrackingState& state) {
  WindowTrackingDescription text;
  text.source = "GNOME Shell extension";
  // The extension reporting is what counts; the shell's word on it may be a
  // moment older.
  if (state.reportingWindows) {
    text.status = "Tracking";
    text.detail = "Every window is seen through Kelvra's GNOME Shell extension.";
    text.healthy = true;
    return text;
  }
  text.status = "Not tracking";
  switch (state.extension) {
    case ShellExtensionState::enabled:
      text.detail =
          "GNOME has the extension enabled, but it does not answer, so no app time is recorded. "
          "If this stays, log out and back in.";
      break;
    case ShellExtensionState::notInstalled:
      text.detail = std::string("GNOME on Wayland tells programs which window is in front only through an "
                                "extension. Install Kelvra's, log out and back in (GNOME loads new extensions "
                                "at login), then ") +
                    kEnableStep + ". Until then no app time is recorded.";
      text.offersExtensionInstall = true;
      break;
    case ShellExtensionState::needsLogin:
      text.detail = std::string("The extension is installed. GNOME on Wayland loads new extensions at login: "
                                "log out and back in, then ") +
                    kEnableStep + ".";
      break;
    case ShellExtensionState::disabled:
      text.detail = std::string("The extension is switched off, so no app time is recorded: ") +
                    kEnableStep + ".";
      break;
    case ShellExtensionState::failed:
      text.detail = "GNOME reports an error in the extension. Install it again, then log out and back in.";
      text.offersExtensionInstall = true;
      break;
    case ShellExtensionState::outdated:
      text.detail =
          "The installed extension was not made for this GNOME. Install it again, then log out "
          "and back in.";
      text.offersExtensionInstall = true;
      break;
    case ShellExtensionState::shellTooNew:
      text.detail =
          "This GNOME is newer than every release Kelvra's extension is made for, so GNOME does "
          "not run it and no app time is recorded. A newer Kelvra brings an extension for it.";
      break;
    case ShellExtensionState::shellNotRunning:
      text.detail = "GNOME Shell does not answer on the session bus, so no app time is recorded.";
      break;
  }
  return text;
}

}  // namespace

WindowTrackingDescription describeWindowTracking(const WindowTrackingState& state) {
  WindowTrackingDescription text;
  switch (state.backend) {
    case FrontWindowBackend::x11:
      text.source = "X11";
      text.status = "Tracking";
      text.healthy = true;
      text.detail = state.waylandSession
                        ? "Only apps that run through XWayland are seen on this Wayland desktop; native Wayland "
                          "apps are not recorded."
                        : "Every window is seen.";
      text.healthy = !state.waylandSession;
      return text;
    case FrontWindowBackend::wlroots:
      text.source = "Wayland (wlroots foreign toplevels)";
      text.status = "Tracking";
      text.detail = "Every window is seen, Wayland and XWayland alike.";
      text.healthy = true;
      return text;
    case FrontWindowBackend::kwin:
      text.source = "KDE Plasma (KWin script)";
      if (state.reportingWindows) {
        text.status = "Tracking";
        text.detail = "Every window is seen through a small KWin script that Kelvra loads while it runs.";
        text.healthy = true;
      } else {
        text.status = "Not tracking";
        text.detail = "KWin has not taken Kelvra's script, so no app time is recorded. Restarting Kelvra tries "
                      "again; the log says why KWin refused.";
      }
      return text;
    case FrontWindowBackend::gnomeShell:
      return gnomeShell(state);
    case FrontWindowBackend::none:
      break;
  }
  text.source = "None";
  text.status = "Not tracking";
  text.detail = state.waylandSession
                    ? "This Wayland desktop does not tell other programs which window is in front, so no app time "
                      "is recorded. wlroots compositors (sway, Hyprland, river, labwc), KDE Plasma and GNOME are "
                      "supported."
                    : "No display answers, so no app time is recorded.";
  return text;
}

int WindowTrackingControlling::addChangeListener(std::function<void()> listener) const {
  m_changeListeners[++m_lastListenerId] = std::move(listener);
  return m_lastListenerId;
}

void WindowTrackingControlling::removeChangeListener(int id) const {
  m_changeListeners.erase(id);
}

void WindowTrackingControlling::notifyChanged() {
  // A listener may remove itself; call the ones present now.
  const auto listeners = m_changeListeners;
  for (const auto& [id, listener] : listeners) {
    if (m_changeListeners.count(id)) listener();
  }
}

LiveWindowTrackingControl::LiveWindowTrackingControl(
    std::unique_ptr<platform::FrontWindowSource> frontWindow, bool waylandSession,
    std::unique_ptr<platform::ShellExtensionInstalling> installer)
    : m_frontWindow(std::move(frontWindow)),
      m_installer(std::move(installer)),
      m_waylandSession(waylandSession) {
  m_frontWindow->setReportingListener([this] { refresh([this] { notifyChanged(); }); });
}

LiveWindowTrackingControl::~LiveWindowTrackingControl() {
  m_frontWindow->setReportingListener({});
}

WindowTrackingState LiveWindowTrackingControl::state() const {
  WindowTrackingState state;
  state.backend = m_frontWindow->backend();
  state.waylandSession = m_waylandSession;
  state.reportingWindows = m_frontWindow->isReporting();
  state.extension = m_extension;
  return state;
}

void LiveWindowTrackingControl::refresh(std::function<void()> done) {
  if (m_frontWindow->backend() != FrontWindowBackend::gnomeShell) {
    QTimer::singleShot(0, this, std::move(done));
    return;
  }
  m_installer->queryState([this, done = std::move(done)](ShellExtensionState extension) {
    m_extension = extension;
    done();
  });
}

void LiveWindowTrackingControl::installShellExtension(std::function<void(std::string)> done) {
  m_installer->install([this, done = std::move(done)](std::string error) {
    refresh([done, error] { done(error); });
  });
}

}  // namespace kelvra
