#include "platform/front_window/linux/xcb_front_window_source.h"

#include <QSocketNotifier>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/log.h"
#include "platform/app_registry/app_registry.h"
#include "platform/front_window/linux/xcb_window_identity.h"
#include "platform/front_window/window_identity.h"

namespace kelvra::platform {

namespace {

constexpr const char* kLogComponent = "FrontWindow";

struct FreeDeleter {
  void operator()(void* pointer) const { std::free(pointer); }
};
template <typename T>
using XcbReply = std::unique_ptr<T, FreeDeleter>;

}  // namespace

XcbFrontWindowSource::XcbFrontWindowSource(const AppRegistry& registry, const std::string& displayName,
                                           QObject* parent)
    : QObject(parent), m_registry(registry) {
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(displayName.empty() ? nullptr : displayName.c_str(), &screenNumber);
  if (xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);
    return;
  }
  const xcb_setup_t* setup = xcb_get_setup(connection);
  auto screens = xcb_setup_roots_iterator(setup);
  for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
  if (!screens.rem) {
    xcb_disconnect(connection);
    return;
  }
  m_connection = connection;
  m_root = screens.data->root;
  m_atomActiveWindow = atom("_NET_ACTIVE_WINDOW");

  // Property changes of the root window carry every _NET_ACTIVE_WINDOW update
  // the window manager makes; keep the root's other event bits.
  auto attributes = XcbReply<xcb_get_window_attributes_reply_t>(
      xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, m_root), nullptr));
  const uint32_t mask = (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(m_connection);

  m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
  connect(m_notifier, &QSocketNotifier::activated, this, &XcbFrontWindowSource::onSocketActivated);
}

XcbFrontWindowSource::~XcbFrontWindowSource() {
  if (m_connection) xcb_disconnect(m_connection);
}

uint32_t XcbFrontWindowSource::atom(const char* name) {
  auto reply = XcbReply<xcb_intern_atom_reply_t>(xcb_intern_atom_reply(
      m_connection, xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
  return reply ? reply->atom : static_cast<uint32_t>(XCB_ATOM_NONE);
}

std::vector<uint8_t> XcbFrontWindowSource::rawProperty(uint32_t window, uint32_t property, uint32_t type,
                                                       uint8_t* format) {
  if (!m_connection || window == XCB_WINDOW_NONE || property == XCB_ATOM_NONE) return {};
  // 1024 32-bit units cover every identifier property with room to spare.
  auto reply = XcbReply<xcb_get_property_reply_t>(xcb_get_property_reply(
      m_connection, xcb_get_property(m_connection, 0, window, property, type, 0, 1024), nullptr));
  if (!reply || reply->type == XCB_ATOM_NONE) return {};
  if (format) *format = reply->format;
  const auto* data = static_cast<const uint8_t*>(xcb_get_property_value(reply.get()));
  const int length = xcb_get_property_value_length(reply.get());
  return std::vector<uint8_t>(data, data + length);
}

uint32_t XcbFrontWindowSource::activeWindow() {
  uint8_t format = 0;
  const auto bytes = rawProperty(m_root, m_atomActiveWindow, XCB_ATOM_WINDOW, &format);
  if (format != 32 || bytes.size() < sizeof(uint32_t)) return XCB_WINDOW_NONE;
  uint32_t window = 0;
  std::memcpy(&window, bytes.data(), sizeof window);
  return window;
}

WindowIdentity XcbFrontWindowSource::identityOf(uint32_t window) {
  return readXcbWindowIdentities(m_connection, {window}).front();
}

FrontApplicationId XcbFrontWindowSource::frontmostApplication() { return frontWindowDetails().application; }

FrontWindowDetails XcbFrontWindowSource::frontWindowDetails() {
  if (m_delivering) return *m_delivering;
  const auto front = resolveFront();
  // Reading the replies may have moved pending events into xcb's queue,
  // where the socket notifier cannot see them; look at them soon.
  if (m_connection) QMetaObject::invokeMethod(this, &XcbFrontWindowSource::onSocketActivated, Qt::QueuedConnection);
  return front;
}

FrontWindowDetails XcbFrontWindowSource::resolveFront() {
  if (!m_connection) return {};
  const uint32_t window = activeWindow();
  if (window == XCB_WINDOW_NONE || window == m_root) return {};
  const auto identity = identityOf(window);
  FrontWindowDetails front{resolveApplicationId(identity, m_registry), {}, identity.processIdentifier, {}};
  if (!front.application) front.processId.reset();
  front.windowClassNames = classOnlyNames(identity, front.application, m_registry);
  return front;
}

void XcbFrontWindowSource::deliver(const FrontWindowDetails& front) {
  if (!m_listener) return;
  m_delivering = front;
  // A copy: the listener may replace itself.
  const auto listener = m_listener;
  listener(front.application);
  m_delivering.reset();
}

void XcbFrontWindowSource::onSocketActivated() {
  if (!m_connection) return;
  bool activeChanged = false;
  while (auto* event = xcb_poll_for_event(m_connection)) {
    const auto type = event->response_type & ~0x80;
    if (type == XCB_PROPERTY_NOTIFY) {
      const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
      if (property->window == m_root && property->atom == m_atomActiveWindow) activeChanged = true;
    }
    std::free(event);
  }
  if (xcb_connection_has_error(m_connection)) {
    disconnectAfterError();
    return;
  }
  if (activeChanged) {
    const auto front = resolveFront();
    // Replies read while resolving may have queued further events; they
    // would not wake the notifier again, so look at them now.
    bool more = false;
    while (auto* event = xcb_poll_for_queued_event(m_connection)) {
      const auto type = event->response_type & ~0x80;
      if (type == XCB_PROPERTY_NOTIFY) {
        const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (property->window == m_root && property->atom == m_atomActiveWindow) more = true;
      }
      std::free(event);
    }
    deliver(more ? resolveFront() : front);
  }
}

void XcbFrontWindowSource::disconnectAfterError() {
  logLine(kLogComponent, "Lost the connection to the X display; front-window tracking stops", LogLevel::Warning);
  delete m_notifier;
  m_notifier = nullptr;
  xcb_disconnect(m_connection);
  m_connection = nullptr;
  deliver(FrontWindowDetails{});
}

}  // namespace kelvra::platform
