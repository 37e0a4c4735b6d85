#include "platform/front_window/linux/xcb_window_identity.h"

#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace kelvra::platform {

namespace {

struct IdentityReplyDeleter {
  void operator()(void* pointer) const { std::free(pointer); }
};
template <typename T>
using IdentityReply = std::unique_ptr<T, IdentityReplyDeleter>;

// 1024 32-bit units cover every identifier property with room to spare.
constexpr std::uint32_t kPropertyLength = 1024;

std::string bytesOf(xcb_get_property_reply_t* reply) {
  if (!reply || reply->type == XCB_ATOM_NONE) return {};
  const auto* data = static_cast<const char*>(xcb_get_property_value(reply));
  return std::string(data, static_cast<std::size_t>(xcb_get_property_value_length(reply)));
}

std::string untilNul(std::string text) {
  if (const auto nul = text.find('\0'); nul != std::string::npos) text.erase(nul);
  return text;
}

}  // namespace

std::vector<WindowIdentity> readXcbWindowIdentities(xcb_connection_t* connection,
                                                    const std::vector<std::uint32_t>& windows) {
  std::vector<WindowIdentity> identities(windows.size());
  if (!connection || windows.empty()) return identities;

  const std::array<const char*, 4> names = {"_GTK_APPLICATION_ID", "_KDE_NET_WM_DESKTOP_FILE",
                                            "_NET_WM_PID", "UTF8_STRING"};
  std::array<xcb_intern_atom_cookie_t, 4> atomCookies{};
  for (std::size_t i = 0; i < names.size(); ++i) {
    atomCookies[i] =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(names[i])), names[i]);
  }
  std::array<xcb_atom_t, 4> atoms{};
  for (std::size_t i = 0; i < names.size(); ++i) {
    IdentityReply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, atomCookies[i], nullptr));
    atoms[i] = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  }
  const auto [gtkApplicationId, kdeDesktopFile, wmPid, utf8String] = atoms;

  struct Cookies {
    xcb_get_property_cookie_t gtk, kde, wmClass, pid;
  };
  std::vector<Cookies> cookies;
  cookies.reserve(windows.size());
  for (const auto window : windows) {
    cookies.push_back({
        xcb_get_property(connection, 0, window, gtkApplicationId, utf8String, 0, kPropertyLength),
        xcb_get_property(connection, 0, window, kdeDesktopFile, XCB_GET_PROPERTY_TYPE_ANY, 0,
                         kPropertyLength),
        xcb_get_property(connection, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0,
                         kPropertyLength),
        xcb_get_property(connection, 0, window, wmPid, XCB_ATOM_CARDINAL, 0, 1),
    });
  }
  for (std::size_t i = 0; i < windows.size(); ++i) {
    auto& identity = identities[i];
    IdentityReply<xcb_get_property_reply_t> gtk(
        xcb_get_property_reply(connection, cookies[i].gtk, nullptr));
    IdentityReply<xcb_get_property_reply_t> kde(
        xcb_get_property_reply(connection, cookies[i].kde, nullptr));
    IdentityReply<xcb_get_property_reply_t> wmClass(
        xcb_get_property_reply(connection, cookies[i].wmClass, nullptr));
    IdentityReply<xcb_get_property_reply_t> pid(
        xcb_get_property_reply(connection, cookies[i].pid, nullptr));
    identity.gtkApplicationId = untilNul(bytesOf(gtk.get()));
    identity.kdeDesktopFile = untilNul(bytesOf(kde.get()));
    // WM_CLASS is two NUL-terminated strings: instance, then class.
    const std::string joined = bytesOf(wmClass.get());
    const auto firstEnd = joined.find('\0');
    identity.wmClassInstance = joined.substr(0, firstEnd);
    if (firstEnd != std::string::npos)
      identity.wmClassClass = untilNul(joined.substr(firstEnd + 1));
    if (pid && pid->format == 32 && xcb_get_property_value_length(pid.get()) >= 4) {
      std::uint32_t value = 0;
      std::memcpy(&value, xcb_get_property_value(pid.get()), sizeof value);
      identity.processExecutable = processExecutableName(value);
      if (value > 0 && value <= static_cast<std::uint32_t>(INT32_MAX)) {
        identity.processIdentifier = static_cast<std::int32_t>(value);
      }
    }
  }
  return identities;
}

}  // namespace kelvra::platform
