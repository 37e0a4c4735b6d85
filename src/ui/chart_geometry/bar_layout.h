#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "ui/chart_geometry/rect.h"

namespace kelvra::chart {

enum class BarOrientation {
  vertical,    // bars grow up from the plot's bottom, bands run left to right
  horizontal,  // bars grow right from the plot's leading edge, bands run top down
};

struct BarLayoutInput {
  std::vector<double> values;
  // Empty: one equal band per value, in order. Otherwise each bar stands at its
  // position on the domain domainMin...domainMax (hours on -0.5...23.5, say),
  // `slot` domain units wide, and hours without a value simply have no bar.
  std::vector<double> positions;
  double domainMin = 0;
  double domainMax = 0;
  double slot = 1;
  double axisMax = 1;  // the value that reaches the plot's far edge
  BarOrientation orientation = BarOrientation::vertical;
  double bandFill = 0.7;    // the share of its slot a bar covers across
  double maxThickness = 0;  // 0: no limit
};

struct BarLayout {
  std::vector<Rect> bars;       // one per value, in order; length 0 for values <= 0
  std::vector<double> centres;  // each bar's centre along the band axis
  double domainMin = 0;         // the domain actually used (bands: -0.5...n-0.5)
  double domainMax = 0;
};

BarLayout layoutBars(const BarLayoutInput& input, Rect plot);

// The bar under the pointer: inside the plot, the bar whose centre is nearest
// along the band axis (the band that holds the pointer; the lower position
// on a tie). None outside the plot or without bars.
std::optional<std::size_t> barIndexAt(const BarLayout& layout, BarOrientation orientation,
                                      Rect plot, Point pointer);

}  // namespace kelvra::chart
