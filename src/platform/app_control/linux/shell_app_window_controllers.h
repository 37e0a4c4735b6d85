#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <filesystem>

#include "platform/app_control/app_window_controller.h"

namespace kelvra::platform {

// Window control through our GNOME Shell extension: its MinimizeWindows and
// CloseWindows act on the application's windows (by process id when the
// query has one, else by the shell's app id or WM_CLASS) and answer how many
// they acted on; the shell closes politely (the window may ask first). Waits
// at most a second for the shell. Main thread only.
class GnomeShellAppWindowController final : public AppWindowController {
 public:
  explicit GnomeShellAppWindowController(QDBusConnection bus);

  // The extension does not list windows; one entry per window it would act on is not known.
  std::vector<unsigned> windowsOf(const AppWindowQuery& app) override;
  bool minimizeWindows(const AppWindowQuery& app) override;
  bool closeWindows(const AppWindowQuery& app) override;

 private:
  unsigned call(const char* method, const AppWindowQuery& app);

  QDBusConnection m_bus;
};

// Window control through KWin: each request loads a one-shot script that
// minimises or closes the application's windows (by pid when the query has
// one, else by desktop file name or resource class) and unloads it again.
// A request counts as done when KWin ran the script (scripts cannot answer
// a caller); each of its calls waits at most a second. Main thread only.
class KWinAppWindowController final : public QObject, public AppWindowController {
  Q_OBJECT
 public:
  KWinAppWindowController(QDBusConnection bus, std::filesystem::path scriptFolder, QObject* parent = nullptr);
  ~KWinAppWindowController() override;

  std::vector<unsigned> windowsOf(const AppWindowQuery& app) override;
  bool minimizeWindows(const AppWindowQuery& app) override;
  bool closeWindows(const AppWindowQuery& app) override;

  // The script text for one request (exposed for tests).
  static std::string actionScript(const std::string& action, const AppWindowQuery& app);

 private:
  bool run(const std::string& action, const AppWindowQuery& app);

  QDBusConnection m_bus;
  std::filesystem::path m_scriptFolder;
};

}  // namespace kelvra::platform
