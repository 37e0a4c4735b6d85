#pragma once

#include <functional>
#include <memory>
#include <string>

namespace kelvra::platform {

// Where our GNOME Shell extension stands for this user.
enum class ShellExtensionState {
  notInstalled,     // no files in the user's extension folder
  needsLogin,       // files there, unknown to the running shell (Wayland loads new extensions at login)
  disabled,         // known, not enabled
  enabled,
  failed,           // the shell reports an error running it
  outdated,         // files not made for this shell; installing again brings the right ones
  shellTooNew,      // this shell is newer than every release our extension lists
  shellNotRunning,  // no GNOME Shell on the session bus
};

// Installs our GNOME Shell extension for this user and tells how it stands.
// Callbacks run on the main thread, never inside the call. Main thread only.
class ShellExtensionInstalling {
 public:
  virtual ~ShellExtensionInstalling() = default;
  // `done` gets "" or the error's text.
  virtual void install(std::function<void(std::string error)> done) = 0;
  virtual void queryState(std::function<void(ShellExtensionState)> done) = 0;
};

// The installer over the session bus.
std::unique_ptr<ShellExtensionInstalling> createGnomeShellExtensionInstaller();

}  // namespace kelvra::platform
