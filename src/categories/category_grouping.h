#pragma once

#include <map>
#include <string>
#include <vector>

#include "store/models.h"

namespace kelvra {

// One category with its apps, largest first, and their summed time.
struct CategoryGroup {
  std::string category;
  std::vector<AppUsageSummary> apps;
  double totalSeconds = 0;
};

// One row per category, in the map's order (callers sort the rows): the apps
// sorted by time, largest first, equal totals keeping their input order, and
// the total summed in input order.
std::vector<CategoryGroup> groupAppsByCategory(
    const std::map<std::string, std::vector<AppUsageSummary>>& appsByCategory);

}  // namespace kelvra
