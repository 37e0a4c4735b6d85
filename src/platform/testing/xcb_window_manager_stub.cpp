#include "platform/testing/xcb_window_manager_stub.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <stdexcept>

namespace kelvra::platform::testing {

struct XcbWindowManagerStub::Private {
  xcb_connection_t* connection = nullptr;
  xcb_screen_t* screen = nullptr;
};

XcbWindowManagerStub::XcbWindowManagerStub() : d(new Private) {
  int screenNumber = 0;
  d->connection = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(d->connection)) return;
  auto screens = xcb_setup_roots_iterator(xcb_get_setup(d->connection));
  for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
  d->screen = screens.data;
}

XcbWindowManagerStub::~XcbWindowManagerStub() {
  xcb_disconnect(d->connection);
  delete d;
}

bool XcbWindowManagerStub::isConnected() const {
  return d->screen != nullptr && !xcb_connection_has_error(d->connection);
}

uint32_t XcbWindowManagerStub::atom(const std::string& name) {
  auto* reply = xcb_intern_atom_reply(
      d->connection, xcb_intern_atom(d->connection, 0, static_cast<uint16_t>(name.size()), name.c_str()), nullptr);
  const uint32_t value = reply ? reply->atom : static_cast<uint32_t>(XCB_ATOM_NONE);
  std::free(reply);
  return value;
}

uint32_t XcbWindowManagerStub::createWindow(const std::string& instance, const std::string& wmClass) {
  if (!isConnected()) throw std::runtime_error("XcbWindowManagerStub: no X display to create a window on");
  const xcb_window_t window = xcb_generate_id(d->connection);
  xcb_create_window(d->connection, XCB_COPY_FROM_PARENT, window, d->screen->root, 0, 0, 100, 100, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, d->screen->root_visual, 0, nullptr);
  std::string value = instance;
  value.push_back('\0');
  value += wmClass;
  value.push_back('\0');
  xcb_change_property(d->connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                      static_cast<uint32_t>(value.size()), value.data());
  xcb_map_window(d->connection, window);
  xcb_flush(d->connection);
  return window;
}

void XcbWindowManagerStub::setStringProperty(uint32_t window, const std::string& property,
                                             const std::string& type, const std::string& value) {
  xcb_change_property(d->connection, XCB_PROP_MODE_REPLACE, window, atom(property), atom(type), 8,
                      static_cast<uint32_t>(value.size()), value.data());
  xcb_flush(d->connection);
}

void XcbWindowManagerStub::setCardinalProperty(uint32_t window, const std::string& property, uint32_t value) {
  xcb_change_property(d->connection, XCB_PROP_MODE_REPLACE, window, atom(property), XCB_ATOM_CARDINAL, 32, 1,
                      &value);
  xcb_flush(d->connection);
}

void XcbWindowManagerStub::activate(uint32_t window) {
  xcb_change_property(d->connection, XCB_PROP_MODE_REPLACE, d->screen->root, atom("_NET_ACTIVE_WINDOW"),
                      XCB_ATOM_WINDOW, 32, 1, &window);
  // Wait for the server so the change is visible to every other client.
  std::free(xcb_get_input_focus_reply(d->connection, xcb_get_input_focus(d->connection), nullptr));
}

namespace {

std::string textProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property) {
  auto* reply = xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
  std::string text;
  if (reply && reply->format == 8) {
    text.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                static_cast<size_t>(xcb_get_property_value_length(reply)));
  }
  std::free(reply);
  return text;
}

}  // namespace

uint32_t XcbWindowManagerStub::findTopLevelWindow(const std::string& title) {
  if (!isConnected()) return 0;
  auto* tree = xcb_query_tree_reply(d->connection, xcb_query_tree(d->connection, d->screen->root), nullptr);
  if (!tree) return 0;
  const xcb_atom_t netWmName = atom("_NET_WM_NAME");
  uint32_t found = 0;
  const xcb_window_t* children = xcb_query_tree_children(tree);
  for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
    std::string name = textProperty(d->connection, children[i], netWmName);
    if (name.empty()) name = textProperty(d->connection, children[i], XCB_ATOM_WM_NAME);
    if (name == title) found = children[i];
  }
  std::free(tree);
  return found;
}

bool XcbWindowManagerStub::isViewable(uint32_t window) {
  if (!isConnected() || window == 0) return false;
  auto* attributes =
      xcb_get_window_attributes_reply(d->connection, xcb_get_window_attributes(d->connection, window), nullptr);
  const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
  std::free(attributes);
  return viewable;
}

void XcbWindowManagerStub::requestClose(uint32_t window) {
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  event.type = atom("WM_PROTOCOLS");
  event.data.data32[0] = atom("WM_DELETE_WINDOW");
  event.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(d->connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
  xcb_flush(d->connection);
}

}  // namespace kelvra::platform::testing
