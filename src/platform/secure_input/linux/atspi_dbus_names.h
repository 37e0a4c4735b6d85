#pragma once

// Every D-Bus name the secure-input layer uses, in one place.
namespace kelvra::platform::atspi_names {

inline constexpr char kBusLauncherService[] = "org.a11y.Bus";
inline constexpr char kBusLauncherPath[] = "/org/a11y/bus";
inline constexpr char kBusLauncherInterface[] = "org.a11y.Bus";
inline constexpr char kGetAddressMethod[] = "GetAddress";
// On the launcher's object: whether the desktop has accessibility on. Toolkits
// that gate their bridge (Qt, for one) report nothing while both are false.
inline constexpr char kStatusInterface[] = "org.a11y.Status";
inline constexpr char kIsEnabledProperty[] = "IsEnabled";
inline constexpr char kScreenReaderEnabledProperty[] = "ScreenReaderEnabled";

inline constexpr char kPropertiesInterface[] = "org.freedesktop.DBus.Properties";
inline constexpr char kGetAllMethod[] = "GetAll";
inline constexpr char kPropertiesChangedSignal[] = "PropertiesChanged";

// The accessibility bus's own daemon: which process a sender is.
inline constexpr char kBusDaemonService[] = "org.freedesktop.DBus";
inline constexpr char kBusDaemonPath[] = "/org/freedesktop/DBus";
inline constexpr char kBusDaemonInterface[] = "org.freedesktop.DBus";
inline constexpr char kGetProcessIdMethod[] = "GetConnectionUnixProcessID";

inline constexpr char kRegistryService[] = "org.a11y.atspi.Registry";
inline constexpr char kRegistryPath[] = "/org/a11y/atspi/registry";
inline constexpr char kRegistryInterface[] = "org.a11y.atspi.Registry";
inline constexpr char kRegisterEventMethod[] = "RegisterEvent";
inline constexpr char kFocusEventName[] = "object:state-changed:focused";
// What a field shows as it is typed into: how an application answers where
// the focus went.
inline constexpr char kTextChangedEventName[] = "object:text-changed";

inline constexpr char kEventObjectInterface[] = "org.a11y.atspi.Event.Object";
inline constexpr char kStateChangedSignal[] = "StateChanged";
inline constexpr char kFocusedState[] = "focused";
inline constexpr char kTextChangedSignal[] = "TextChanged";
inline constexpr char kTextInsertDetail[] = "insert";  // also "insert:system"

inline constexpr char kAccessibleInterface[] = "org.a11y.atspi.Accessible";
inline constexpr char kGetRoleMethod[] = "GetRole";
inline constexpr unsigned kRolePasswordText = 40;  // ATSPI_ROLE_PASSWORD_TEXT

}  // namespace kelvra::platform::atspi_names
