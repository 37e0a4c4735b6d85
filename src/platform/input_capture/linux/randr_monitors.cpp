#include "platform/input_capture/linux/randr_monitors.h"

#include <xcb/randr.h>

#include <cstdlib>

namespace kelvra::platform {

bool serverListsMonitors(xcb_connection_t* connection) {
  const auto* randr = xcb_get_extension_data(connection, &xcb_randr_id);
  if (!randr || !randr->present) return false;
  auto* version =
      xcb_randr_query_version_reply(connection, xcb_randr_query_version(connection, 1, 5), nullptr);
  const bool lists = version && (version->major_version > 1 || version->minor_version >= 5);
  std::free(version);
  return lists;
}

std::vector<MonitorFrame> readMonitors(xcb_connection_t* connection, xcb_window_t root,
                                       bool listsMonitors) {
  std::vector<MonitorFrame> monitors;
  if (listsMonitors) {
    if (auto* reply = xcb_randr_get_monitors_reply(
            connection, xcb_randr_get_monitors(connection, root, 1), nullptr)) {
      for (auto it = xcb_randr_get_monitors_monitors_iterator(reply); it.rem;
           xcb_randr_monitor_info_next(&it)) {
        monitors.push_back({it.data->x, it.data->y, it.data->width, it.data->height});
      }
      std::free(reply);
    }
  }
  if (monitors.empty()) {
    if (auto* geometry =
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, root), nullptr)) {
      monitors.push_back({0, 0, geometry->width, geometry->height});
      std::free(geometry);
    }
  }
  return monitors;
}

namespace {

class RandrMonitorLayout final : public MonitorLayout {
 public:
  explicit RandrMonitorLayout(std::string display) : m_display(std::move(display)) {}

  std::vector<MonitorFrame> monitors() const override {
    const char* name = m_display.empty() ? std::getenv("DISPLAY") : m_display.c_str();
    if (!name || !*name) return {};
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(name, &screenNumber);
    std::vector<MonitorFrame> result;
    if (!xcb_connection_has_error(connection)) {
      auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
      for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
      if (screens.rem)
        result = readMonitors(connection, screens.data->root, serverListsMonitors(connection));
    }
    xcb_disconnect(connection);
    return result;
  }

 private:
  std::string m_display;
};

}  // namespace

std::unique_ptr<MonitorLayout> createLinuxMonitorLayout(std::string display) {
  return std::make_unique<RandrMonitorLayout>(std::move(display));
}

}  // namespace kelvra::platform
