#include "app/app_display_names.h"

#include "platform/app_registry/app_registry.h"

namespace kelvra {

std::string installedAppDisplayName(const platform::AppRegistry* registry, const std::string& appName) {
  if (appName == "Other" || appName == "Unknown") return appName;
  if (registry) {
    if (auto entry = registry->entry(appName); entry && !entry->name.empty()) return entry->name;
  }
  return fallbackAppDisplayName(appName);
}

AppDisplayNameFunction installedAppDisplayNames(std::shared_ptr<const platform::AppRegistry> registry) {
  return [registry = std::move(registry)](const std::string& appName) {
    return installedAppDisplayName(registry.get(), appName);
  };
}

}  // namespace kelvra
