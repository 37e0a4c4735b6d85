#include "platform/input_capture/monitor_layout.h"

namespace kelvra::platform {

int screenIndexFor(const std::vector<MonitorFrame>& monitors, double x, double y) {
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    if (monitors[i].contains(x, y)) return static_cast<int>(i);
  }
  return 0;
}

std::optional<MonitorFrame> MonitorLayout::frame(int screenID) const {
  const auto list = monitors();
  if (screenID < 0 || static_cast<std::size_t>(screenID) >= list.size()) return std::nullopt;
  return list[static_cast<std::size_t>(screenID)];
}

}  // namespace kelvra::platform
