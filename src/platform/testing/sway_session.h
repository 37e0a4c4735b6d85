#pragma once

#include <QProcess>
#include <QString>

#include <memory>
#include <vector>

namespace kelvra::platform::testing {

// Drives the headless sway a test runs in (kelvra_add_test's SWAY flag):
// opens real Wayland windows (foot terminals with a chosen app id), moves
// the focus and reads sway's tree through swaymsg. Windows it opened are
// closed on destruction.
class SwaySession {
 public:
  SwaySession();
  ~SwaySession();
  SwaySession(const SwaySession&) = delete;
  SwaySession& operator=(const SwaySession&) = delete;

  // WAYLAND_DISPLAY and SWAYSOCK are set and swaymsg answers.
  bool isRunning() const;
  // Opens a window with `appId` and waits until sway maps it (it then has
  // the focus); false when it did not appear.
  bool openWindow(const QString& appId);
  // The same in one foot server process for every such window: windows of
  // different app ids that report one pid, as sandboxed applications do.
  bool openWindowInSharedProcess(const QString& appId);
  // Gives the focus to the window with `appId`; false when sway refused.
  bool focus(const QString& appId);
  // The app id of sway's focused window; empty when none.
  QString focusedAppId() const;
  // The pid sway knows for the window with `appId`; 0 when there is none.
  qint64 pidOf(const QString& appId) const;
  // How many windows with `appId` sway has.
  int windowCount(const QString& appId) const;
  // Whether the window with `appId` sits in sway's scratchpad (hidden).
  bool isInScratchpad(const QString& appId) const;
  // Runs one sway command and answers whether sway reported success.
  bool command(const QString& text) const;

 private:
  bool startWindow(const QString& program, const QStringList& arguments, const QString& appId);

  std::vector<std::unique_ptr<QProcess>> m_windows;
  std::unique_ptr<QProcess> m_server;
  QString m_serverSocket;
};

}  // namespace kelvra::platform::testing
