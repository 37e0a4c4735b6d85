#include "base/navigation_destination.h"

#include <array>
#include <utility>

namespace kelvra {
namespace {

constexpr std::array<std::pair<NavigationDestination, std::string_view>, 12> kRawValues{{
    {NavigationDestination::overview, "overview"},
    {NavigationDestination::review, "review"},
    {NavigationDestination::details, "details"},
    {NavigationDestination::projects, "projects"},
    {NavigationDestination::rules, "rules"},
    {NavigationDestination::blocking, "blocking"},
    {NavigationDestination::webHistory, "webHistory"},
    {NavigationDestination::input, "input"},
    {NavigationDestination::paddox, "paddox"},
    {NavigationDestination::reports, "reports"},
    {NavigationDestination::exportData, "export"},
    {NavigationDestination::settings, "settings"},
}};

}  // namespace

std::string_view rawValue(NavigationDestination destination) {
  for (const auto& [value, raw] : kRawValues) {
    if (value == destination) return raw;
  }
  return "overview";
}

std::optional<NavigationDestination> navigationDestinationFromRawValue(std::string_view raw) {
  for (const auto& [value, text] : kRawValues) {
    if (text == raw) return value;
  }
  return std::nullopt;
}

}  // namespace kelvra
