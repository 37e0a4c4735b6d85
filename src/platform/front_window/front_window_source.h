#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kelvra::platform {

class AppRegistry;

// The application in front, as the tracker records it: the desktop-file ID of
// the active window's application, else its WM_CLASS class; none when the
// active window cannot be attributed (no window, the desktop, no class).
using FrontApplicationId = std::optional<std::string>;

// The front window's application and, where the window system says, the
// process that owns the window (app blocks act on that process's windows).
struct FrontWindow {
  FrontApplicationId applicationId;
  std::optional<std::int32_t> processIdentifier;
};

// Reports which application is in front and every change of it. Events come
// on the thread that owns the source (the main thread), never by polling.
class FrontWindowSource {
 public:
  using ActivationListener = std::function<void(const FrontApplicationId&)>;

  virtual ~FrontWindowSource() = default;

  // False when the platform cannot observe windows at all (a pure Wayland
  // session); the tracker then records nothing rather than wrong data.
  virtual bool isAvailable() const = 0;
  // The application in front now; none when there is none or it is unknown.
  virtual FrontApplicationId frontmostApplication() = 0;
  // Called for every change of the active window. Replaces any earlier one;
  // an empty function stops delivery.
  virtual void setActivationListener(ActivationListener listener) = 0;

  // The same with the window's process where the source knows it. Sources
  // that do not override these report no process.
  using FrontWindowListener = std::function<void(const FrontWindow&)>;
  virtual FrontWindow frontmostWindow() { return {frontmostApplication(), std::nullopt}; }
  // Replaces the activation listener (and any earlier one of these).
  virtual void setFrontWindowListener(FrontWindowListener listener) {
    if (!listener) {
      setActivationListener({});
      return;
    }
    setActivationListener([listener = std::move(listener)](const FrontApplicationId& id) {
      listener(FrontWindow{id, std::nullopt});
    });
  }
};

// An X11 source when a display can be opened, else a source that is not
// available (and says so once in the log). `registry` must outlive it.
std::unique_ptr<FrontWindowSource> createLinuxFrontWindowSource(const AppRegistry& registry);

}  // namespace kelvra::platform
