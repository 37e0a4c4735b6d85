#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kelvra::platform {

// One monitor's rectangle in root-window pixels, the space recorded pointer
// positions are in.
struct MonitorFrame {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool contains(double px, double py) const {
    return px >= x && py >= y && px < x + width && py < y + height;
  }
  bool operator==(const MonitorFrame&) const = default;
};

// The screen ID of a point: the index of the first monitor holding it, 0
// when none does. The capture source stamps pointer events with it.
int screenIndexFor(const std::vector<MonitorFrame>& monitors, double x, double y);

// The session's monitors in the order screen IDs count them, so a recorded
// screen ID names the same rectangle here as when it was captured.
class MonitorLayout {
 public:
  virtual ~MonitorLayout() = default;
  // Empty when no display can be asked. May wait for the display server:
  // call it off the main thread.
  virtual std::vector<MonitorFrame> monitors() const = 0;
  // The monitor of a screen ID, none when it names no current monitor.
  std::optional<MonitorFrame> frame(int screenID) const;
};

class FakeMonitorLayout final : public MonitorLayout {
 public:
  explicit FakeMonitorLayout(std::vector<MonitorFrame> monitors = {})
      : m_monitors(std::move(monitors)) {}
  std::vector<MonitorFrame> monitors() const override { return m_monitors; }

 private:
  std::vector<MonitorFrame> m_monitors;
};

// The RandR 1.5 monitors of the X display (`display`, else $DISPLAY), read
// over a short-lived connection of its own on every call; the whole root
// window when RandR cannot list monitors.
std::unique_ptr<MonitorLayout> createLinuxMonitorLayout(std::string display = {});

}  // namespace kelvra::platform
