#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <vector>

namespace kelvra {

// "The first arrangement that fits": each dashboard section offers a few
// arrangements, widest first, and shows the first whose ideal width fits
// the width it has (the last when none does). The ideal widths are those of
// the cards' contents: a chart card is at least 320 wide, a distribution
// card holds its donut and a 180-wide legend, a heat map wants cells of
// about 12 px, a bar chart room for names and duration labels.
namespace arrangement {

inline constexpr double kCardPadding = 24;
inline constexpr double kChartCardMinimumWidth = 320;
inline constexpr double kHeatmapIdealWidth = 416;
inline constexpr double kBarChartIdealWidth = 418;

// The index of the first width that is at most `available`; the last index
// when none is.
int firstThatFits(double available, const std::vector<double>& idealWidths);

// Overview header: the title block (at least 250) beside the stat cards, else
// above them. The cards: in one row when their ideal widths fit, else 2 × 2.
bool headerSideBySide(double width, double titleBlockWidth, double cardsRowWidth);
bool statCardsInOneRow(double width, double cardsRowWidth);

// Overview chart grid: 0 = two rows of two (trend, distribution; top apps,
// heat map), 1 = trend; distribution and heat map; top apps, 2 = one column.
int overviewChartGrid(double width);
// Review panels, the same three ideas: 0 two columns, 1 mixed, 2 one column.
int reviewPanels(double width);

// Donut and legend side by side (a `donutSize` ring, legend at most 180
// wide), else the legend below a smaller ring.
bool donutBesideLegend(double width, double donutSize);
// The web-history card: summary, domains and hourly chart in three columns,
// else stacked.
bool webSummaryInColumns(double width);

}  // namespace arrangement

// The arrangement functions for QML: Arrangements.overviewChartGrid(width).
class DashboardArrangements : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(Arrangements)
  QML_SINGLETON

 public:
  using QObject::QObject;

  Q_INVOKABLE static bool headerSideBySide(double width, double titleBlockWidth,
                                           double cardsRowWidth) {
    return arrangement::headerSideBySide(width, titleBlockWidth, cardsRowWidth);
  }
  Q_INVOKABLE static bool statCardsInOneRow(double width, double cardsRowWidth) {
    return arrangement::statCardsInOneRow(width, cardsRowWidth);
  }
  Q_INVOKABLE static int overviewChartGrid(double width) {
    return arrangement::overviewChartGrid(width);
  }
  Q_INVOKABLE static int reviewPanels(double width) { return arrangement::reviewPanels(width); }
  Q_INVOKABLE static bool donutBesideLegend(double width, double donutSize) {
    return arrangement::donutBesideLegend(width, donutSize);
  }
  Q_INVOKABLE static bool webSummaryInColumns(double width) {
    return arrangement::webSummaryInColumns(width);
  }
};

}  // namespace kelvra
