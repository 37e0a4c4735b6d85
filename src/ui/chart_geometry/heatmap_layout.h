#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "ui/chart_geometry/rect.h"

namespace kelvra::chart {

// The intensity 0...1 of each value against a scale: `scaleMax` when given
// (a maximum the data service computed), else the largest finite value, and
// never below `floor`. A scale that is not above 0 (an empty or all-zero grid
// with no floor) gives 0 everywhere instead of dividing by zero; values that
// are negative or not numbers give 0.
std::vector<double> heatmapIntensities(const std::vector<double>& values,
                                       std::optional<double> scaleMax = {}, double floor = 0);

struct GridEntry {
  int row = 0;
  int column = 0;
  double value = 0;
};

// A rows × columns grid, row-major, from sparse entries: the first entry of a
// cell wins, entries outside the grid are ignored, missing cells are 0 and not
// present (a "No data" cell).
struct DenseGrid {
  std::vector<double> values;
  std::vector<bool> present;
};
DenseGrid denseGrid(int rows, int columns, const std::vector<GridEntry>& entries);

// Square cells `spacing` apart: as wide as an equal share of the width, or
// smaller when the height given (> 0) is the limit; the grid is centred
// horizontally in the width.
struct GridLayout {
  int rows = 0;
  int columns = 0;
  double cellSize = 0;
  double spacing = 0;
  Rect bounds;  // the cells' outline

  Rect cell(int row, int column) const;
};
GridLayout layoutGrid(int rows, int columns, Size area, double spacing);

// The row-major index of the cell under the pointer; a pointer in the spacing
// belongs to the nearer cell, so moving across the grid never drops the hover.
std::optional<std::size_t> gridCellAt(const GridLayout& grid, Point pointer);

}  // namespace kelvra::chart
