#pragma once

#include <QDBusConnection>
#include <QObject>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/front_window/shell_extension.h"

namespace kelvra::platform {

// Puts the extension of ours (gnome_shell_extension/, built in) into
// $XDG_DATA_HOME/gnome-shell/extensions/<uuid>/ in the style the running
// shell loads (43-44: scripts, 45+: modules), asks the shell to enable it,
// and asks the shell how it stands. D-Bus calls are asynchronous; callbacks
// run on the main thread. Main thread only.
class GnomeShellExtensionInstaller final : public QObject, public ShellExtensionInstalling {
  Q_OBJECT
 public:
  explicit GnomeShellExtensionInstaller(QDBusConnection bus, QObject* parent = nullptr);

  static std::filesystem::path installFolder();
  static bool isInstalled();
  // The built-in extension for `shellMajorVersion`'s style lists that release.
  static bool builtInSupports(int shellMajorVersion);
  // Writes the files for `shellMajorVersion` (folders 0755, files 0644, each
  // replaced atomically); "" or the error's text.
  static std::string writeFiles(int shellMajorVersion);

  // Reads the shell's version, writes the files and asks the shell to enable
  // them (which a shell that has not seen them yet declines until the next
  // login); `done` gets "" or the error's text.
  void install(std::function<void(std::string error)> done) override;
  // The extension's state as the files and the shell tell it.
  void queryState(std::function<void(ShellExtensionState)> done) override;

 private:
  QDBusConnection m_bus;
};

}  // namespace kelvra::platform
