#include "base/hour_labels.h"

#include <cmath>
#include <cstdio>

namespace kelvra {
namespace {

int hourOfDay(int hour) {
  return ((hour % 24) + 24) % 24;
}

int clockHour(int hourOfDay) {
  return hourOfDay % 12 == 0 ? 12 : hourOfDay % 12;
}

}  // namespace

std::string compactHourLabel(int hour) {
  const int h = hourOfDay(hour);
  return std::to_string(clockHour(h)) + (h < 12 ? "a" : "p");
}

std::string formatHour12(int hour) {
  const int h = hourOfDay(hour);
  return std::to_string(clockHour(h)) + (h < 12 ? " AM" : " PM");
}

std::string hoursAxisLabel(double value) {
  if (!std::isfinite(value)) return {};
  char text[32];
  std::snprintf(text, sizeof text, "%.0fh", value);
  return text;
}

}  // namespace kelvra
