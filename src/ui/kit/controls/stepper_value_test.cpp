#include "ui/kit/controls/stepper_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace kelvra::kit {
namespace {

TEST(SteppedValueTest, MovesByWholeStepsAndHoldsAtTheBounds) {
  const double nan = std::nan("");
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double value;
    double step;
    double from;
    double to;
    int steps;
    double expected;
  };
  const std::vector<Case> cases = {
      {3, 1, 0, 5, 1, 4},        {5, 1, 0, 5, 1, 5},       {0, 1, 0, 5, -1, 0},
      {30, 5, 5, 120, 1, 35},    {120, 5, 5, 120, 1, 120}, {10, 5, 5, 120, -1, 5},
      {7, 5, 5, 120, 1, 12},      // off the grid: moves by the step, no snapping
      {200, 5, 5, 120, -1, 120},  // outside: back to the nearer bound
      {-3, 5, 5, 120, 1, 5},     {nan, 5, 5, 120, 1, 5},   {inf, 5, 5, 120, -1, 5},
      {10, -5, 5, 120, 1, 15},  // a negative step counts as its size
      {10, 5, 120, 5, 1, 15},   // reversed bounds
      {2.5, 0.5, 0, 3, 2, 3},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(steppedValue(c.value, c.step, c.from, c.to, c.steps), c.expected)
        << c.value << " " << c.step << " [" << c.from << ", " << c.to << "] " << c.steps;
  }
}

}  // namespace
}  // namespace kelvra::kit
