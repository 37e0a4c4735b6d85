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

// What the window system tells about the window in front, beyond its
// application; empty or none where it does not tell.
struct FrontWindowDetails {
  FrontApplicationId application;
  std::string title;
  std::optional<std::int32_t> processId;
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
  // The front window's application, title and process id as far as the
  // window system tells them; inside a listener call they describe the
  // window that call reports.
  virtual FrontWindowDetails frontWindowDetails() { return {frontmostApplication(), {}, std::nullopt}; }
};

// An X11 source when a display can be opened, else a source that is not
// available (and says so once in the log). `registry` must outlive it.
std::unique_ptr<FrontWindowSource> createLinuxFrontWindowSource(const AppRegistry& registry);

}  // namespace kelvra::platform
