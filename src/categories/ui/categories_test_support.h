#pragma once

#include <memory>
#include <string>
#include <vector>

#include "store/analytics_types.h"
#include "store/models.h"
#include "ui/screen/testing/dashboard_test_world.h"

namespace kelvra::testing {

// The dashboards' held data service with the category operations held too:
// top apps, mappings and each write wait for the test's answer. A write's
// call names its app and, for an assignment, "app -> category".
class HeldCategoryDataService : public HeldScreenTimeDataService {
 public:
  std::vector<AppUsageSummary> fetchTopApps(const FilterSnapshot& filters, int limit) override {
    return calls.record("fetchTopApps", filters, {}, limit)->wait<std::vector<AppUsageSummary>>();
  }
  std::vector<AppCategoryMapping> fetchCategoryMappings() override {
    return calls.record("fetchCategoryMappings", {})->wait<std::vector<AppCategoryMapping>>();
  }
  void setCategoryMapping(const std::string& appName, const std::string& category) override {
    calls.record("setCategoryMapping", {}, appName + " -> " + category)->wait<bool>();
  }
  void removeCategoryMapping(const std::string& appName) override {
    calls.record("removeCategoryMapping", {}, appName)->wait<bool>();
  }
};

// A dashboard test world whose data service is the one above.
struct CategoryTestWorld : DashboardTestWorld {
  CategoryTestWorld() { data = held; }
  std::shared_ptr<HeldCategoryDataService> held = std::make_shared<HeldCategoryDataService>();

  // Answers the next load's two reads.
  void answerLoad(std::vector<AppUsageSummary> apps, std::vector<AppCategoryMapping> mappings) {
    held->calls.next("fetchTopApps")->answer(std::move(apps));
    held->calls.next("fetchCategoryMappings")->answer(std::move(mappings));
  }
};

}  // namespace kelvra::testing
