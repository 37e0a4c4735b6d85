#pragma once

// Transitional name kept for the application shell until it builds its
// controller with createLinuxAppBlockController(); the X11 code itself lives
// in platform/app_control.

#include <functional>
#include <utility>

#include "blocking/enforcement/platform_app_block_controller.h"

namespace kelvra {

class XcbAppController final : public PlatformAppBlockController {
 public:
  explicit XcbAppController(std::function<void()> activateSelf, const char* displayName = nullptr)
      : PlatformAppBlockController(platform::createLinuxAppWindowController(displayName),
                                   std::move(activateSelf)) {}
};

}  // namespace kelvra
