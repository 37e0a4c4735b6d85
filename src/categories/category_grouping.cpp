#include "categories/category_grouping.h"

#include <algorithm>

namespace kelvra {

std::vector<CategoryGroup> groupAppsByCategory(
    const std::map<std::string, std::vector<AppUsageSummary>>& appsByCategory) {
  std::vector<CategoryGroup> groups;
  groups.reserve(appsByCategory.size());
  for (const auto& [category, apps] : appsByCategory) {
    CategoryGroup group;
    group.category = category;
    for (const AppUsageSummary& app : apps) group.totalSeconds += app.totalSeconds;
    group.apps = apps;
    std::stable_sort(group.apps.begin(), group.apps.end(),
                     [](const AppUsageSummary& a, const AppUsageSummary& b) {
                       return a.totalSeconds > b.totalSeconds;
                     });
    groups.push_back(std::move(group));
  }
  return groups;
}

}  // namespace kelvra
