#pragma once

// The freedesktop notification server's D-Bus names.
namespace kelvra::platform::notification_names {

inline constexpr char kService[] = "org.freedesktop.Notifications";
inline constexpr char kPath[] = "/org/freedesktop/Notifications";
inline constexpr char kInterface[] = "org.freedesktop.Notifications";
// (s app_name, u replaces_id, s app_icon, s summary, s body, as actions,
//  a{sv} hints, i expire_timeout) -> u id
inline constexpr char kNotifyMethod[] = "Notify";
inline constexpr char kGetCapabilitiesMethod[] = "GetCapabilities";  // () -> as
// The capability of a server that reads the body as markup.
inline constexpr char kBodyMarkupCapability[] = "body-markup";
// The hint that carries an image's pixels: (iiibiiay).
inline constexpr char kImageDataHint[] = "image-data";
inline constexpr char kCloseNotificationMethod[] = "CloseNotification";  // (u id)
inline constexpr char kActionInvokedSignal[] = "ActionInvoked";          // (u id, s action_key)
inline constexpr char kNotificationClosedSignal[] = "NotificationClosed";  // (u id, u reason)

}  // namespace kelvra::platform::notification_names
