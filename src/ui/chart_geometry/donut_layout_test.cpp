#include "ui/chart_geometry/donut_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace kelvra::chart {
namespace {

struct Span {
  std::size_t source;
  double start;
  double sweep;
};

std::vector<Span> spans(const std::vector<DonutArc>& arcs) {
  std::vector<Span> out;
  for (const auto& arc : arcs)
    out.push_back({arc.sourceIndex, arc.drawStartDegrees, arc.drawSweepDegrees});
  return out;
}

TEST(DonutLayoutTest, SlicesRunClockwiseFromTheTop) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    std::vector<double> values;
    double gap;
    std::vector<Span> expected;
  };
  const Case cases[] = {
      {"zero slice skipped", {3, 0, 1}, 0, {{0, 0, 270}, {2, 270, 90}}},
      {"one slice is a closed ring", {0, 5, -2}, 4, {{1, 0, 360}}},
      {"nothing drawable", {0, -1, std::nan(""), inf}, 0, {}},
      {"gaps shorten each stroke", {1, 1}, 4, {{0, 2, 176}, {1, 182, 176}}},
      {"a sliver too small beside its gaps", {1000, 1}, 2, {{0, 1, 357.64}, {1, 360.64, 0}}},
  };
  for (const auto& c : cases) {
    const auto actual = spans(donutArcs(c.values, c.gap));
    ASSERT_EQ(actual.size(), c.expected.size()) << c.name;
    for (std::size_t i = 0; i < actual.size(); ++i) {
      EXPECT_EQ(actual[i].source, c.expected[i].source) << c.name;
      EXPECT_NEAR(actual[i].start, c.expected[i].start, 0.01) << c.name;
      EXPECT_NEAR(actual[i].sweep, c.expected[i].sweep, 0.01) << c.name;
    }
  }
}

TEST(DonutLayoutTest, RingFitsASquareCentredInTheArea) {
  const DonutRing ring = donutRing({300, 118});  // wide and low: fitted to the height
  EXPECT_DOUBLE_EQ(ring.center.x, 150);
  EXPECT_DOUBLE_EQ(ring.center.y, 59);
  EXPECT_DOUBLE_EQ(ring.lineWidth, 0.42 * 59);
  EXPECT_DOUBLE_EQ(ring.outerRadius(), 59);
  EXPECT_NEAR(ring.innerRadius() / ring.outerRadius(), 0.58, 1e-12);
  EXPECT_EQ(donutRing({0, 100}).lineWidth, 0);
}

TEST(DonutLayoutTest, PointerOnTheRingFindsItsSlice) {
  const DonutRing ring = donutRing({100, 100});  // centre 50,50; ring 29...50
  const auto arcs = donutArcs({3, 0, 1}, 2);
  struct Case {
    Point pointer;
    std::optional<std::size_t> expected;
  };
  const Case cases[] = {
      {{52, 10}, 0},             // just right of 12 o'clock
      {{90, 50}, 0},             // 3 o'clock
      {{50, 90}, 0},             // 6 o'clock
      {{10, 52}, 0},             // just below 9 o'clock, where the large slice ends
      {{10, 48}, 2},             // just above it
      {{48, 10}, 2},             // just left of 12 o'clock
      {{50, 50}, std::nullopt},  // the hole
      {{2, 2}, std::nullopt},    // a corner outside the ring
  };
  for (const auto& c : cases) {
    EXPECT_EQ(donutSliceAt(arcs, ring, c.pointer), c.expected) << c.pointer.x << "," << c.pointer.y;
  }
  EXPECT_EQ(donutSliceAt({}, ring, {90, 50}), std::nullopt);
}

}  // namespace
}  // namespace kelvra::chart
