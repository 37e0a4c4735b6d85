#include "categories/ui/category_screen_figures.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "store/text.h"
#include "ui/kit/text/kit.h"

namespace kelvra::categories {
namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// "%.0f%%": printf's rounding, and no grouping or decimal sign to localise.
QString wholePercent(double percent) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.0f%%", percent);
  return QString::fromLatin1(buffer);
}

bool containsIgnoringCase(const std::string& text, const QString& searchText) {
  return qs(text).contains(searchText, Qt::CaseInsensitive);
}

}  // namespace

AppsAndMappings fetchAppsAndMappings(ScreenTimeDataServing& service, const FilterSnapshot& snapshot) {
  constexpr int kTopAppsLimit = 100;
  AppsAndMappings lists;
  lists.topApps = service.fetchTopApps(snapshot, kTopAppsLimit);
  lists.mappings = service.fetchCategoryMappings();
  return lists;
}

CategoryLookup makeCategoryLookup(const std::vector<AppCategoryMapping>& mappings) {
  CategoryLookup lookup;
  lookup.reserve(mappings.size());
  for (const AppCategoryMapping& mapping : mappings) lookup.emplace(mapping.appName, mapping.category);
  return lookup;
}

std::vector<CategoryGroup> groupProjects(const std::vector<AppUsageSummary>& topApps,
                                         const std::vector<AppCategoryMapping>& mappings) {
  const CategoryLookup lookup = makeCategoryLookup(mappings);
  std::map<std::string, std::vector<AppUsageSummary>> appsByCategory;
  std::map<std::string, std::size_t> firstSeen;
  for (std::size_t i = 0; i < topApps.size(); ++i) {
    const auto found = lookup.find(topApps[i].appName);
    const std::string& category = found != lookup.end() ? found->second : std::string(kUncategorized);
    appsByCategory[category].push_back(topApps[i]);
    firstSeen.emplace(category, i);
  }
  std::vector<CategoryGroup> groups = groupAppsByCategory(appsByCategory);
  std::stable_sort(groups.begin(), groups.end(), [&](const CategoryGroup& a, const CategoryGroup& b) {
    if (a.totalSeconds != b.totalSeconds) return a.totalSeconds > b.totalSeconds;
    return firstSeen.at(a.category) < firstSeen.at(b.category);
  });
  return groups;
}

std::vector<std::size_t> matchingGroups(const std::vector<CategoryGroup>& groups,
                                        const QString& searchText) {
  std::vector<std::size_t> shown;
  shown.reserve(groups.size());
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const CategoryGroup& group = groups[i];
    const bool matches =
        searchText.isEmpty() || containsIgnoringCase(group.category, searchText) ||
        std::any_of(group.apps.begin(), group.apps.end(), [&](const AppUsageSummary& app) {
          return containsIgnoringCase(app.appName, searchText);
        });
    if (matches) shown.push_back(i);
  }
  return shown;
}

std::vector<std::size_t> matchingRules(const std::vector<AppUsageSummary>& topApps,
                                       const CategoryLookup& lookup, bool unmappedOnly,
                                       const QString& searchText) {
  std::vector<std::size_t> shown;
  shown.reserve(topApps.size());
  for (std::size_t i = 0; i < topApps.size(); ++i) {
    const auto found = lookup.find(topApps[i].appName);
    const bool mapped = found != lookup.end();
    if (unmappedOnly && mapped) continue;
    if (!searchText.isEmpty() && !containsIgnoringCase(topApps[i].appName, searchText) &&
        !(mapped && containsIgnoringCase(found->second, searchText)))
      continue;
    shown.push_back(i);
  }
  return shown;
}

double shareOf(double part, double whole) { return whole > 0 ? part / whole : 0; }

QString percentText(double share) { return wholePercent(share * 100); }

QStringList distinctCategories(const std::vector<AppCategoryMapping>& mappings) {
  // std::string compares bytes; UTF-8 byte order is code-point order.
  std::set<std::string> names;
  for (const AppCategoryMapping& mapping : mappings) names.insert(mapping.category);
  QStringList list;
  list.reserve(static_cast<qsizetype>(names.size()));
  for (const std::string& name : names) list.append(qs(name));
  return list;
}

bool isBlankCategory(const QString& category) {
  return trimWhitespaceAndNewlines(category.toStdString()).empty();
}

ProjectStats projectStats(const std::vector<CategoryGroup>& groups, std::size_t appCount,
                          double totalSeconds) {
  ProjectStats stats;
  stats.categoriesText = QString::number(groups.size());
  stats.totalAppsText = QString::number(appCount);
  stats.totalTimeText = kit::Kit::formatDurationShort(totalSeconds);
  if (!groups.empty()) stats.topProject = qs(groups.front().category);
  return stats;
}

QList<kit::ChartBar> projectDistribution(const std::vector<CategoryGroup>& groups) {
  QList<kit::ChartBar> distribution;
  const std::size_t count = std::min(groups.size(), kDistributionLimit);
  for (std::size_t i = 0; i < count; ++i) {
    kit::ChartBar slice;
    slice.value = groups[i].totalSeconds;
    slice.name = qs(groups[i].category);
    slice.colorName = slice.name;
    slice.valueLabel = kit::Kit::formatDurationShort(groups[i].totalSeconds);
    slice.tooltipTitle = slice.name;
    slice.tooltipValue = slice.valueLabel;
    distribution.append(std::move(slice));
  }
  return distribution;
}

std::vector<CategoryCountRow> categoryCountRows(const std::vector<AppCategoryMapping>& mappings) {
  std::map<std::string, int> counts;
  for (const AppCategoryMapping& mapping : mappings) ++counts[mapping.category];
  std::vector<CategoryCountRow> rows;
  rows.reserve(counts.size());
  for (const auto& [name, count] : counts)
    rows.push_back({qs(name), QString::number(count) + QStringLiteral(" apps")});
  return rows;
}

Coverage coverage(const std::vector<AppUsageSummary>& topApps, const CategoryLookup& lookup) {
  Coverage result;
  result.total = static_cast<int>(topApps.size());
  result.mapped = static_cast<int>(std::count_if(
      topApps.begin(), topApps.end(),
      [&](const AppUsageSummary& app) { return lookup.count(app.appName) > 0; }));
  result.percent = result.total == 0 ? 0 : 100.0 * result.mapped / result.total;
  result.countText = QString::number(result.mapped) + QStringLiteral(" / ") + QString::number(result.total);
  result.percentText = wholePercent(result.percent) + QStringLiteral(" coverage");
  result.tone = result.percent > 80   ? QStringLiteral("positive")
                : result.percent > 50 ? QStringLiteral("warning")
                                      : QStringLiteral("danger");
  return result;
}

const QStringList& suggestedCategories() {
  static const QStringList names = {
      QStringLiteral("Development"),   QStringLiteral("Communication"), QStringLiteral("Design"),
      QStringLiteral("Browsing"),      QStringLiteral("Entertainment"), QStringLiteral("Productivity"),
      QStringLiteral("Social Media"),  QStringLiteral("Writing"),
  };
  return names;
}

}  // namespace kelvra::categories
