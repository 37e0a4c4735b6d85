#include "ui/kit/controls/stepper_value.h"

#include <algorithm>
#include <cmath>

namespace kelvra::kit {

double steppedValue(double value, double stepSize, double from, double to, int steps) {
  if (!std::isfinite(from) || !std::isfinite(to)) return value;
  const double low = std::min(from, to);
  const double high = std::max(from, to);
  if (!std::isfinite(value)) return low;
  const double step = std::isfinite(stepSize) ? std::abs(stepSize) : 0.0;
  return std::clamp(value + steps * step, low, high);
}

}  // namespace kelvra::kit
