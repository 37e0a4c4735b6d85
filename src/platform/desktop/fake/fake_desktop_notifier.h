#pragma once

#include <vector>

#include "platform/desktop/notifier.h"

namespace kelvra::platform {

// Records every notification and answers at once with `shown`.
class FakeDesktopNotifier final : public DesktopNotifier {
 public:
  std::vector<DesktopNotification> notifications;
  bool shown = true;

  void notify(const DesktopNotification& notification, Completion done) override {
    notifications.push_back(notification);
    if (done) done(shown);
  }
};

}  // namespace kelvra::platform
