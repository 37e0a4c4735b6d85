#include "platform/front_window/window_identity.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "base/process_identity.h"
#include "platform/app_registry/app_registry.h"

namespace kelvra::platform {

namespace {

std::string lowercase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string withoutDesktopSuffix(std::string text) {
  static const std::string suffix = ".desktop";
  if (text.size() > suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0) {
    text.erase(text.size() - suffix.size());
  }
  return text;
}

}  // namespace

FrontApplicationId resolveApplicationId(const WindowIdentity& window, const AppRegistry& registry) {
  auto known = [&](const std::string& id) { return !id.empty() && registry.isKnownApplicationId(id); };

  if (known(window.gtkApplicationId)) return window.gtkApplicationId;
  if (const auto kde = withoutDesktopSuffix(window.kdeDesktopFile); known(kde)) return kde;

  for (const auto* wmClass : {&window.wmClassClass, &window.wmClassInstance}) {
    if (wmClass->empty()) continue;
    if (auto id = registry.idForStartupWmClass(*wmClass)) return id;
  }
  // Many applications name their entry after their class (firefox-esr,
  // org.gnome.Nautilus) without declaring StartupWMClass.
  for (const auto* wmClass : {&window.wmClassClass, &window.wmClassInstance}) {
    if (known(*wmClass)) return *wmClass;
    if (const auto lower = lowercase(*wmClass); known(lower)) return lower;
  }
  if (!window.processExecutable.empty()) {
    if (auto id = registry.idForExecutable(window.processExecutable)) return id;
  }
  if (!window.wmClassClass.empty()) return window.wmClassClass;
  if (!window.wmClassInstance.empty()) return window.wmClassInstance;
  return std::nullopt;
}

std::vector<std::string> classOnlyNames(const WindowIdentity& window, const FrontApplicationId& resolved,
                                        const AppRegistry& registry) {
  if (!resolved || registry.isKnownApplicationId(*resolved)) return {};
  std::vector<std::string> names;
  for (const auto* name : {&window.wmClassInstance, &window.wmClassClass}) {
    if (!name->empty() && std::find(names.begin(), names.end(), *name) == names.end()) names.push_back(*name);
  }
  return names;
}

FrontApplicationId resolveWaylandApplicationId(const std::string& appId, const std::string& processExecutable,
                                               const AppRegistry& registry) {
  WindowIdentity window;
  window.kdeDesktopFile = appId;
  window.wmClassClass = appId;
  window.processExecutable = processExecutable;
  return resolveApplicationId(window, registry);
}

std::string processExecutableName(std::uint32_t pid) {
  if (pid == 0) return {};
  if (auto name = processProgramName(pid)) return std::move(*name);
  std::ifstream comm(std::filesystem::path("/proc") / std::to_string(pid) / "comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

}  // namespace kelvra::platform
