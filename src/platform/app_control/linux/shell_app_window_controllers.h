#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QThread>

#include <chrono>
#include <filesystem>
#include <optional>

#include "platform/app_control/app_window_controller.h"
#include "platform/app_control/linux/kwin_window_action_receiver.h"
#include "platform/app_control/linux/window_matching.h"

namespace kelvra::platform {

// Window control through our GNOME Shell extension: its MinimizeWindows and
// CloseWindows act on the application's windows (those whose shell app id
// or WM_CLASS names it and, when the query has a process id, whose process
// is that one too) and answer how many they acted on; the shell closes
// politely (the window may ask first). RestoreWindows un-minimises the
// application's windows the extension minimised that are still minimised
// (an extension older than this asks nothing of and answers an error,
// logged). Waits at most a second for the shell. Main thread only.
class GnomeShellAppWindowController final : public AppWindowController {
 public:
  explicit GnomeShellAppWindowController(QDBusConnection bus);

  // The extension does not list windows; one entry per window it would act on is not known.
  std::vector<unsigned> windowsOf(const AppWindowQuery& app) override;
  bool minimizeWindows(const AppWindowQuery& app) override;
  bool restoreWindows(const AppWindowQuery& app) override;
  bool closeWindows(const AppWindowQuery& app) override;

 private:
  unsigned call(const char* method, const AppWindowQuery& app);

  QDBusConnection m_bus;
};

// Window control through KWin: each request loads a one-shot script that
// lists the normal windows (of the query's process, when it has one), asks
// our KWinWindowActionReceiver which of them belong to the application (as
// the front-window source would resolve them), minimises, closes or
// restores those, and calls back when it has; the script stays loaded until
// then (KWin reads and starts it asynchronously) or until the deadline, and
// is unloaded afterwards. A request is done only when the script said so:
// no answer is a failure, never a claim. Restoring un-minimises the windows
// a minimising of ours changed (by KWin's window id) that are still
// minimised. Main thread only; it waits at most `replyTimeout` per request.
class KWinAppWindowController final : public QObject, public AppWindowController {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kReplyTimeout{3000};

  // `registry` must outlive the controller.
  KWinAppWindowController(QDBusConnection bus, std::filesystem::path scriptFolder,
                          const AppRegistry& registry,
                          std::chrono::milliseconds replyTimeout = kReplyTimeout,
                          QObject* parent = nullptr);
  ~KWinAppWindowController() override;

  std::vector<unsigned> windowsOf(const AppWindowQuery& app) override;
  bool minimizeWindows(const AppWindowQuery& app) override;
  bool restoreWindows(const AppWindowQuery& app) override;
  bool closeWindows(const AppWindowQuery& app) override;

  // The receiver's unique name on the session bus (a connection of its own).
  QString receiverName() const { return m_receiverBus.baseService(); }
  // The script text for one request (exposed for tests): `receiver` is the
  // receiver's unique bus name, `restore` the KWin ids to restore.
  static std::string actionScript(const std::string& action, const AppWindowQuery& app,
                                  const std::string& receiver, const std::string& request,
                                  const std::vector<std::string>& restore = {});

 private:
  std::optional<KWinWindowActionOutcome> run(const std::string& action, const AppWindowQuery& app,
                                             const std::vector<std::string>& restore = {});

  QDBusConnection m_bus;
  QDBusConnection m_receiverBus;
  std::filesystem::path m_scriptFolder;
  std::chrono::milliseconds m_replyTimeout;
  QThread m_receiverThread;
  KWinWindowActionReceiver* m_receiver = nullptr;
  bool m_receiverRegistered = false;
  // The KWin ids of the windows each query's minimising changed.
  HiddenWindows<std::string> m_hidden;
};

}  // namespace kelvra::platform
