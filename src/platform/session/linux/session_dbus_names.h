#pragma once

// Every D-Bus name the session layer uses, in one place.
namespace kelvra::platform::dbus_names {

inline constexpr char kLogindService[] = "org.freedesktop.login1";
inline constexpr char kLogindPath[] = "/org/freedesktop/login1";
inline constexpr char kLogindManagerInterface[] = "org.freedesktop.login1.Manager";
inline constexpr char kLogindSessionInterface[] = "org.freedesktop.login1.Session";
inline constexpr char kPrepareForSleepSignal[] = "PrepareForSleep";
inline constexpr char kGetSessionMethod[] = "GetSession";
inline constexpr char kGetSessionByPidMethod[] = "GetSessionByPID";
inline constexpr char kInhibitMethod[] = "Inhibit";
inline constexpr char kLockSignal[] = "Lock";
inline constexpr char kUnlockSignal[] = "Unlock";
inline constexpr char kActiveProperty[] = "Active";
inline constexpr char kLockedHintProperty[] = "LockedHint";

inline constexpr char kPropertiesInterface[] = "org.freedesktop.DBus.Properties";
inline constexpr char kPropertiesChangedSignal[] = "PropertiesChanged";
inline constexpr char kGetAllMethod[] = "GetAll";

inline constexpr char kScreenSaverService[] = "org.freedesktop.ScreenSaver";
inline constexpr char kScreenSaverPath[] = "/org/freedesktop/ScreenSaver";
inline constexpr char kScreenSaverInterface[] = "org.freedesktop.ScreenSaver";
inline constexpr char kActiveChangedSignal[] = "ActiveChanged";
inline constexpr char kGetActiveMethod[] = "GetActive";

}  // namespace kelvra::platform::dbus_names
