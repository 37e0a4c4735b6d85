#include "app/menu_bar_formats.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace kelvra {
namespace {

std::int64_t wholeSeconds(double seconds) {
  if (!std::isfinite(seconds) || seconds <= 0) return 0;
  return static_cast<std::int64_t>(seconds);  // truncates toward zero
}

}  // namespace

std::string formatMenuBarDuration(double seconds) {
  const auto s = wholeSeconds(seconds);
  const auto hours = s / 3600;
  const auto minutes = (s % 3600) / 60;
  if (s < 3600) return std::to_string(minutes) + "m";
  return std::to_string(hours) + "h " + std::to_string(minutes) + "m";
}

std::string formatMenuBarCompactDuration(double seconds) {
  const auto s = wholeSeconds(seconds);
  const auto hours = s / 3600;
  const auto minutes = (s % 3600) / 60;
  if (s < 3600) return std::to_string(minutes) + "m";
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(hours), static_cast<long long>(minutes));
  return text;
}

}  // namespace kelvra
