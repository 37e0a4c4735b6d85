#pragma once

#include <QtQml/qqmlregistration.h>

#include <QMetaType>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "categories/category_grouping.h"
#include "store/analytics_types.h"
#include "store/models.h"
#include "store/screen_time_data_serving.h"
#include "ui/kit/charts/chart_rows.h"

// What the projects and rules screens compute from one load, as plain
// functions over the loaded apps and mappings: no query, no view.
namespace kelvra::categories {

// The group of apps without a mapping; a mapping with this very name joins it.
inline constexpr const char* kUncategorized = "Uncategorized";

// What both screens load: the top apps of the range and every mapping, read
// in one job so apps are never grouped by the mappings of another load.
struct AppsAndMappings {
  std::vector<AppUsageSummary> topApps;
  std::vector<AppCategoryMapping> mappings;
};
AppsAndMappings fetchAppsAndMappings(ScreenTimeDataServing& service, const FilterSnapshot& snapshot);

// App name to category. Names are matched exactly (case-sensitive, untrimmed),
// as the screen-time queries join them; a repeated name keeps its first row.
using CategoryLookup = std::unordered_map<std::string, std::string>;
CategoryLookup makeCategoryLookup(const std::vector<AppCategoryMapping>& mappings);

// The projects tree: one group per category of the loaded apps, largest
// total first; equal totals keep the order of their first app in `topApps`.
std::vector<CategoryGroup> groupProjects(const std::vector<AppUsageSummary>& topApps,
                                         const std::vector<AppCategoryMapping>& mappings);

// The indices of the groups a search shows: all for an empty text, else those
// whose category or any app's stored name contains the text, ignoring case.
// The text is used as typed (a leading blank must match too).
std::vector<std::size_t> matchingGroups(const std::vector<CategoryGroup>& groups,
                                        const QString& searchText);

// The indices of the rules table's rows, in `topApps` order: unmapped apps
// only when asked, then those whose stored name or mapped category contains
// the search text, ignoring case.
std::vector<std::size_t> matchingRules(const std::vector<AppUsageSummary>& topApps,
                                       const CategoryLookup& lookup, bool unmappedOnly,
                                       const QString& searchText);

// part / whole, 0 when the whole is not above 0.
double shareOf(double part, double whole);
// "75%": whole percent, as "%.0f%%" writes it, in any locale.
QString percentText(double share);

// The distinct categories of the mappings in plain code-point order
// (capitals before lower case).
QStringList distinctCategories(const std::vector<AppCategoryMapping>& mappings);

// Whether a category typed by the user is empty once white space and line
// breaks are trimmed, as the data service trims it. Such a text never writes:
// the service would take it for a removal.
bool isBlankCategory(const QString& category);

// The projects panel's figures.
struct ProjectStats {
  QString categoriesText;  // every group, "Uncategorized" included
  QString totalAppsText;
  QString totalTimeText;
  QString topProject;  // the largest group; empty when there is none
};
ProjectStats projectStats(const std::vector<CategoryGroup>& groups, std::size_t appCount,
                          double totalSeconds);

// The ring and its legend: the first eight groups, no "Other"; each slice
// takes its category's colour and shows its duration.
inline constexpr std::size_t kDistributionLimit = 8;
QList<kit::ChartBar> projectDistribution(const std::vector<CategoryGroup>& groups);

// The rules panel's categories card: one row per distinct category, with the
// number of stored mappings that name it exactly ("1 apps": no singular).
struct CategoryCountRow {
  Q_GADGET
  QML_VALUE_TYPE(categoryCountRow)
  Q_PROPERTY(QString name MEMBER name CONSTANT)
  Q_PROPERTY(QString countText MEMBER countText CONSTANT)

 public:
  QString name;
  QString countText;
  bool operator==(const CategoryCountRow&) const = default;
};
std::vector<CategoryCountRow> categoryCountRows(const std::vector<AppCategoryMapping>& mappings);

// The share of the listed apps that have a mapping.
struct Coverage {
  int mapped = 0;
  int total = 0;
  double percent = 0;  // 0...100
  QString countText;   // "4 / 5"
  QString percentText; // "80% coverage"
  QString tone;        // "positive" above 80, "warning" above 50, else "danger"
};
Coverage coverage(const std::vector<AppUsageSummary>& topApps, const CategoryLookup& lookup);

// The eight fixed suggestions of the rules panel.
const QStringList& suggestedCategories();

}  // namespace kelvra::categories
