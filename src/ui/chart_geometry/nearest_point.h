#pragma once

#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

namespace kelvra::chart {

// The index of the item whose key(item) is nearest to `x`, scanning in order:
// a later item replaces the kept one only when strictly nearer, so of two
// equally near items the earlier wins (the earlier date, the lower hour).
// Keys that are not finite are skipped; none for an empty list.
template <typename T, typename Key>
std::optional<std::size_t> nearestIndex(const std::vector<T>& items, double x, Key key) {
  if (!std::isfinite(x)) return std::nullopt;
  std::optional<std::size_t> best;
  double bestDistance = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const double k = key(items[i]);
    if (!std::isfinite(k)) continue;
    const double distance = std::abs(k - x);
    if (!best || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

inline std::optional<std::size_t> nearestIndex(const std::vector<double>& xs, double x) {
  return nearestIndex(xs, x, [](double v) { return v; });
}

}  // namespace kelvra::chart
