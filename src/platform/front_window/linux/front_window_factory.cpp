#include <QDBusConnection>

#include <cstdlib>

#include "base/log.h"
#include "base/paths.h"
#include "platform/front_window/front_window_source.h"
#include "platform/front_window/linux/gnome_shell_front_window_source.h"
#include "platform/front_window/linux/kwin_front_window_source.h"
#include "platform/front_window/linux/wlr_front_window_source.h"
#include "platform/front_window/linux/xcb_front_window_source.h"
#include "platform/front_window/session_backend.h"

namespace kelvra::platform {

namespace {

constexpr const char* kLogComponent = "FrontWindow";

class UnavailableFrontWindowSource final : public FrontWindowSource {
 public:
  bool isAvailable() const override { return false; }
  FrontApplicationId frontmostApplication() override { return std::nullopt; }
  void setActivationListener(ActivationListener) override {}
  FrontWindowBackend backend() const override { return FrontWindowBackend::none; }
};

// Where the KWin script is written: the private runtime folder, else the cache.
std::filesystem::path scriptFolder() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') {
    return std::filesystem::path(runtime) / "kelvra";
  }
  return cacheDirectory() / "kwin";
}

std::unique_ptr<FrontWindowSource> tryBackend(FrontWindowBackend backend, const AppRegistry& registry) {
  switch (backend) {
    case FrontWindowBackend::x11: {
      auto source = std::make_unique<XcbFrontWindowSource>(registry);
      if (source->isAvailable()) return source;
      return nullptr;
    }
    case FrontWindowBackend::wlroots: {
      auto source = std::make_unique<WlrFrontWindowSource>(registry);
      if (source->isAvailable()) return source;
      return nullptr;
    }
    case FrontWindowBackend::kwin: {
      auto source = std::make_unique<KWinFrontWindowSource>(registry, QDBusConnection::sessionBus(), scriptFolder());
      if (source->isAvailable()) return source;
      return nullptr;
    }
    case FrontWindowBackend::gnomeShell: {
      auto source = std::make_unique<GnomeShellFrontWindowSource>(registry, QDBusConnection::sessionBus());
      // The shell answers at once when the extension runs; then the tracker
      // starts with the window in front and app blocks know they work.
      source->refreshNow(500);
      if (source->isAvailable()) return source;
      return nullptr;
    }
    case FrontWindowBackend::none:
      return nullptr;
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<FrontWindowSource> createLinuxFrontWindowSource(const AppRegistry& registry) {
  const auto session = currentDesktopSession();
  for (const auto backend : chooseFrontWindowBackends(session)) {
    if (auto source = tryBackend(backend, registry)) {
      // The GNOME source says itself whether its extension runs: connected
      // to the shell is not yet in use.
      if (backend != FrontWindowBackend::gnomeShell) {
        logLine(kLogComponent, "Front window through the " + frontWindowBackendName(backend));
      }
      return source;
    }
  }
  logLine(kLogComponent,
          "No window system that reports the front window answers (session type \"" + session.sessionType +
              "\", desktop \"" + session.currentDesktop + "\"); application usage is not recorded",
          LogLevel::Warning);
  return std::make_unique<UnavailableFrontWindowSource>();
}

}  // namespace kelvra::platform
