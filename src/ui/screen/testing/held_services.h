#pragma once

#include <memory>

#include "store/empty_screen_time_data_service.h"
#include "ui/screen/testing/held_calls.h"
#include "web_history/browsing_history_serving.h"

namespace kelvra::testing {

// The screen-time data service of the dashboards' tests: the dashboard,
// details, analytics, report and review reads wait for the test's answer
// (or answer automatically); every other query answers empty at once.
class HeldScreenTimeDataService : public EmptyScreenTimeDataService {
 public:
  HeldCallLog calls;

  DashboardCompositeData fetchDashboardComposite(const FilterSnapshot& filters,
                                                 int topAppsLimit) override {
    return calls.record("fetchDashboardComposite", filters, {}, topAppsLimit)
        ->wait<DashboardCompositeData>();
  }
  DetailsScreenData fetchDetailsData(const FilterSnapshot& filters,
                                     const std::optional<std::string>& selectedApp,
                                     int sessionLimit) override {
    return calls.record("fetchDetailsData", filters, selectedApp, sessionLimit)
        ->wait<DetailsScreenData>();
  }
  DetailsAnalyticsData fetchDetailsAnalytics(const FilterSnapshot& filters) override {
    return calls.record("fetchDetailsAnalytics", filters)->wait<DetailsAnalyticsData>();
  }
  ReportScreenData fetchReportCore(const FilterSnapshot& filters, int topAppsLimit,
                                   int topCategoriesLimit) override {
    auto call =
        calls.record("fetchReportCore", filters, std::to_string(topCategoriesLimit), topAppsLimit);
    return call->wait<ReportScreenData>();
  }
  ReviewScreenData fetchReviewData(const FilterSnapshot& filters, int topAppsLimit,
                                   int topCategoriesLimit, int dailyTopN) override {
    auto call = calls.record("fetchReviewData", filters,
                             std::to_string(topCategoriesLimit) + "/" + std::to_string(dailyTopN),
                             topAppsLimit);
    return call->wait<ReviewScreenData>();
  }
};

// The browsing-history service of the tests: the composite waits for the
// test; the rest answers empty.
class HeldBrowsingHistoryService : public web_history::BrowsingHistoryServing {
 public:
  HeldCallLog calls;

  std::vector<web_history::BrowsingVisit> fetchVisits(web_history::BrowserSource,
                                                      web_history::Instant, web_history::Instant,
                                                      const std::optional<std::string>&,
                                                      std::int64_t) override {
    return {};
  }
  std::vector<web_history::DomainSummary> fetchTopDomains(web_history::BrowserSource,
                                                          web_history::Instant,
                                                          web_history::Instant,
                                                          std::int64_t) override {
    return {};
  }
  web_history::BrowsingHistoryComposite fetchCompositeHistory(
      web_history::BrowserSource, web_history::Instant start, web_history::Instant end,
      const std::optional<std::string>&, std::int64_t visitLimit,
      std::int64_t topDomainLimit) override {
    FilterSnapshot window;
    window.startDate = start;
    window.endDate = end;
    auto call = calls.record("fetchCompositeHistory", window, std::to_string(visitLimit),
                             static_cast<int>(topDomainLimit));
    return call->wait<web_history::BrowsingHistoryComposite>();
  }
  std::vector<web_history::PageSummary> fetchPagesForDomain(const std::string&,
                                                            web_history::BrowserSource,
                                                            web_history::Instant,
                                                            web_history::Instant,
                                                            std::int64_t) override {
    return {};
  }
  std::vector<web_history::BrowserSource> availableBrowsers() override { return {}; }
};

}  // namespace kelvra::testing
