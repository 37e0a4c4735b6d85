#pragma once

// The figures and texts of the dashboards, as plain functions of the loaded
// data so that they are tested as tables: the overview's delta badge, trend
// scale, donut slices and heat-map read-outs, the ranked tables' shares, the
// details' paging label, analytics key and context-switch peak.

#include <QString>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "store/analytics_types.h"
#include "store/models.h"

namespace kelvra {

// The header's change against the previous period: shown only with a
// previous total above 0; "arrow.up.right" in the danger colour for more
// screen time, "arrow.down.right" in the positive colour otherwise (0 too).
struct PeriodDeltaBadge {
  bool visible = false;
  bool rising = false;
  std::string text;  // the absolute change, "%.0f%%": -7.6 reads "8%"
};
PeriodDeltaBadge periodDeltaBadge(const std::optional<PeriodDelta>& delta);

// The trend's vertical scale in hours: the largest point times 1.15, never
// below 1 (an empty or all-zero series too).
double trendYAxisMax(const std::vector<double>& hours);

// The hourly visits chart's scale: the largest count times 1.15, at least 1.
double visitsAxisMax(const std::vector<double>& counts);

// A named total: an app (stored name) or a category.
struct NamedSeconds {
  std::string name;
  double seconds = 0;
};

// The first `shown` entries of a ranked list and the summed seconds of the
// rest (only the loaded entries: ranks 7 to 30 of the overview's apps).
struct Distribution {
  std::vector<NamedSeconds> items;
  double otherSeconds = 0;
};
Distribution splitDistribution(const std::vector<NamedSeconds>& ranked, std::size_t shown = 6);

// One ring segment: `id` is the stored name or "__other"; the colour is the
// theme's colour of `colorName` ("Other" is appColorOther).
struct DonutSlice {
  std::string id;
  double value = 0;
  std::string colorName;
};
// Only items with a positive finite value get a slice, then the remainder
// when it is positive and finite.
std::vector<DonutSlice> donutSlices(const Distribution& distribution);

// "Sun" ... "Sat" for 0 ... 6; empty outside.
std::string weekdayShortLabel(int weekday);

// The read-out of one heat-map cell: "Mon 9a: 1h 5m", or "No data" without
// a cell.
std::string heatmapCellTooltip(int weekday, int hour, std::optional<double> seconds);

// The week by hour, 7 × 24 row-major from sparse cells (the first cell of a
// weekday and hour wins; others are ignored): seconds and read-outs.
struct HeatmapGrid {
  std::vector<double> seconds;
  std::vector<std::string> tooltips;
};
HeatmapGrid heatmapGrid(const std::vector<HeatmapCell>& cells);

// A share in percent: part / total × 100, 0 when the total is not above 0.
double sharePercent(double part, double total);
// formatDurationShort as a QString: "1h 5m", "59m".
QString durationText(double seconds);
// "%.1f%%": 12.5%.
std::string formatSharePercent(double percent);
// A share bar's fraction of the row: percent / 100 within 0...1.
double shareBarFraction(double percent);
// "01", "02" … for the row at `index` (from 0).
std::string rankLabel(std::size_t index);
// "3 apps", "1 categories": the count and the noun, no singular.
std::string countLabel(std::size_t count, const std::string& noun);

// The details timeline's button: "Load 37 more of 37 remaining sessions";
// none when every session is loaded.
std::optional<std::string> loadMoreLabel(int loadedCount, int totalCount, int pageSize);

// Context switches over the period: the total, and the busiest hour (the
// first of equal counts).
struct ContextSwitchSummary {
  long long totalSwitches = 0;
  std::optional<ContextSwitchPoint> peak;
};
ContextSwitchSummary summarizeContextSwitches(const std::vector<ContextSwitchPoint>& points);

// What the details analytics were loaded for, "|"-joined: start and end in
// seconds, granularity, sorted apps, categories, heat-map cells ("1-9") and
// time-of-day ranges ("22-6"), weekdays, and the session-length bounds (-1.0
// when absent). Filters that differ in any of these differ here.
std::string detailsAnalyticsKey(const FilterSnapshot& filters);

// Seconds as the shortest decimal that reads back the same, always with a
// fraction: 1700000000 reads "1700000000.0".
std::string decimalSecondsText(double seconds);

}  // namespace kelvra
