#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelvra {

// The main window's destinations. Data-access scopes name them by raw value;
// the shell adds titles, symbols and sidebar sections.
enum class NavigationDestination {
  overview,
  review,
  details,
  projects,
  rules,
  blocking,
  webHistory,
  input,
  paddox,
  reports,
  exportData,  // raw value "export"
  settings,
};

std::string_view rawValue(NavigationDestination destination);
std::optional<NavigationDestination> navigationDestinationFromRawValue(std::string_view raw);

}  // namespace kelvra
