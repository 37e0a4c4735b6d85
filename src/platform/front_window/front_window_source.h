#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
  // When no desktop entry claims the window (`application` is its class):
  // the names it goes by, WM_CLASS instance and class (a Wayland app id
  // alone where that is all there is). Blocks of such an application match
  // any of them without case.
  std::vector<std::string> windowClassNames;
};

// The families of window systems a front-window source speaks to.
enum class FrontWindowBackend {
  none,        // nothing observes windows
  x11,         // EWMH through xcb (X11 sessions; XWayland windows elsewhere)
  wlroots,     // zwlr_foreign_toplevel_manager_v1 (sway, Hyprland, river, labwc, ...)
  kwin,        // a KWin script of ours reporting over D-Bus (KDE Plasma)
  gnomeShell,  // a GNOME Shell extension of ours over D-Bus
};

// Reports which application is in front and every change of it. Events come
// on the thread that owns the source (the main thread), never by polling.
class FrontWindowSource {
 public:
  using ActivationListener = std::function<void(const FrontApplicationId&)>;
  using ReportingListener = std::function<void()>;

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
  // Windows are being reported now (a shell extension or script that is
  // not running yet reports none although the source is available).
  virtual bool isReporting() const { return isAvailable(); }
  // Called when isReporting() changes by itself (a shell extension switched
  // off or on). Replaces any earlier one; an empty function stops delivery.
  // Sources whose reporting does not change ignore it.
  virtual void setReportingListener(ReportingListener) {}
  // Which window system this source speaks to.
  virtual FrontWindowBackend backend() const { return isAvailable() ? FrontWindowBackend::x11 : FrontWindowBackend::none; }
};

// The source for this session (see chooseFrontWindowBackends()): the first
// candidate that connects, else a source that is not available (said once in
// the log). `registry` must outlive it.
std::unique_ptr<FrontWindowSource> createLinuxFrontWindowSource(const AppRegistry& registry);

}  // namespace kelvra::platform
