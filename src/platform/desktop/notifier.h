#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace kelvra::platform {

// One desktop notification, shown with the icon of the application's desktop
// entry. The texts are the program's own and hold no markup characters (< > &):
// some servers read markup in bodies and others show it as it is.
struct DesktopNotification {
  QString summary;
  QString body;
};

// Shows notifications in the desktop's notification area.
class DesktopNotifier {
 public:
  using Completion = std::function<void(bool shown)>;
  virtual ~DesktopNotifier() = default;
  // Returns at once. `done` (may be empty) runs later on the main thread,
  // never from inside this call and never after the notifier is destroyed;
  // false when no notification server took it.
  virtual void notify(const DesktopNotification& notification, Completion done) = 0;
};

// org.freedesktop.Notifications on the session bus. Main thread only.
std::unique_ptr<DesktopNotifier> createLinuxDesktopNotifier();

}  // namespace kelvra::platform
