#pragma once

#include <memory>
#include <string>

#include "store/screen_time_data_serving.h"

namespace kelvra {

namespace platform {
class AppRegistry;
}

// The name an app goes by in the services' sentences and exports, live and
// demo: the installed application's Name when the registry knows the
// recorded identifier ("firefox-esr" is "Firefox ESR"), else the shared
// fallback ("org.gnome.Terminal" is "Terminal", "github.com" stays whole,
// "Other" and "Unknown" stay). The screens' cards ask the icon provider,
// which reads the same registry and falls back the same way.
std::string installedAppDisplayName(const platform::AppRegistry* registry, const std::string& appName);

// installedAppDisplayName over `registry`; safe on any thread (the registry is).
AppDisplayNameFunction installedAppDisplayNames(std::shared_ptr<const platform::AppRegistry> registry);

}  // namespace kelvra
