#include <QDBusConnection>

#include <cstdlib>

#include "base/paths.h"
#include "platform/app_control/app_window_controller.h"
#include "platform/app_control/linux/shell_app_window_controllers.h"
#include "platform/app_control/linux/wlr_app_window_controller.h"
#include "platform/front_window/front_window_source.h"

namespace kelvra::platform {

std::unique_ptr<AppWindowController> createSessionAppWindowController(const AppRegistry& registry,
                                                                     FrontWindowBackend backend) {
  switch (backend) {
    case FrontWindowBackend::wlroots:
      return std::make_unique<WlrAppWindowController>(registry);
    case FrontWindowBackend::kwin: {
      std::filesystem::path folder = cacheDirectory() / "kwin";
      if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') {
        folder = std::filesystem::path(runtime) / "kelvra";
      }
      return std::make_unique<KWinAppWindowController>(QDBusConnection::sessionBus(), folder,
                                                       registry);
    }
    case FrontWindowBackend::gnomeShell:
      return std::make_unique<GnomeShellAppWindowController>(QDBusConnection::sessionBus());
    case FrontWindowBackend::x11:
    case FrontWindowBackend::none:
      break;
  }
  return createLinuxAppWindowController(nullptr, &registry);
}

}  // namespace kelvra::platform
