#pragma once

// Every D-Bus name the power layer uses, in one place.
namespace kelvra::platform::power_dbus_names {

inline constexpr char kPowerProfilesService[] = "org.freedesktop.UPower.PowerProfiles";
inline constexpr char kPowerProfilesPath[] = "/org/freedesktop/UPower/PowerProfiles";
inline constexpr char kPowerProfilesInterface[] = "org.freedesktop.UPower.PowerProfiles";
inline constexpr char kLegacyPowerProfilesService[] = "net.hadess.PowerProfiles";
inline constexpr char kLegacyPowerProfilesPath[] = "/net/hadess/PowerProfiles";
inline constexpr char kLegacyPowerProfilesInterface[] = "net.hadess.PowerProfiles";
inline constexpr char kActiveProfileProperty[] = "ActiveProfile";
inline constexpr char kPowerSaverProfile[] = "power-saver";
inline constexpr char kPropertiesInterface[] = "org.freedesktop.DBus.Properties";

}  // namespace kelvra::platform::power_dbus_names
