#include "dashboards/ui/dashboard_arrangements.h"

#include <algorithm>

namespace kelvra::arrangement {
namespace {

constexpr double kGap = 16;
constexpr double kLegendWidth = 180;

double card(double content) {
  return std::max(kChartCardMinimumWidth, content + 2 * kCardPadding);
}

double pair(double a, double b) {
  return a + kGap + b;
}

double distributionCard(double donutSize) {
  return card(donutSize + kGap + kLegendWidth);
}

}  // namespace

int firstThatFits(double available, const std::vector<double>& idealWidths) {
  for (std::size_t i = 0; i < idealWidths.size(); ++i) {
    if (idealWidths[i] <= available) return static_cast<int>(i);
  }
  return idealWidths.empty() ? 0 : static_cast<int>(idealWidths.size()) - 1;
}

bool headerSideBySide(double width, double titleBlockWidth, double cardsRowWidth) {
  return std::max(250.0, titleBlockWidth) + kGap + cardsRowWidth <= width;
}

bool statCardsInOneRow(double width, double cardsRowWidth) {
  return cardsRowWidth <= width;
}

namespace {

int threeWays(double width, double trend, double distribution, double bars, double heatmap) {
  const double twoByTwo = std::max(pair(trend, distribution), pair(bars, heatmap));
  const double mixed = std::max({trend, pair(distribution, heatmap), bars});
  const double single = std::max({trend, distribution, bars, heatmap});
  return firstThatFits(width, {twoByTwo, mixed, single});
}

}  // namespace

int overviewChartGrid(double width) {
  return threeWays(width, kChartCardMinimumWidth, distributionCard(118), kBarChartIdealWidth,
                   kHeatmapIdealWidth);
}

int reviewPanels(double width) {
  return threeWays(width, kChartCardMinimumWidth, distributionCard(150), kBarChartIdealWidth,
                   kHeatmapIdealWidth);
}

bool donutBesideLegend(double width, double donutSize) {
  return donutSize + kGap + kLegendWidth <= width;
}

bool webSummaryInColumns(double width) {
  // Summary column (260), a domain list of at least 200 and the chart (280).
  return 260 + 18 + 200 + 18 + 280 <= width;
}

}  // namespace kelvra::arrangement
