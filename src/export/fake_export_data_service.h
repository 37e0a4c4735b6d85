#pragma once

#include <stdexcept>

#include "store/empty_screen_time_data_service.h"
#include "web_history/browsing_history_serving.h"

namespace kelvra {

// Answers from the lists it holds; a set error is thrown by every query.

class FakeExportDataService : public EmptyScreenTimeDataService {
 public:
  DashboardSummary fetchDashboardSummary(const FilterSnapshot&) override { check(); return summary; }
  std::vector<TrendPoint> fetchTrend(const FilterSnapshot&) override { check(); return trend; }
  std::vector<AppUsageSummary> fetchTopApps(const FilterSnapshot& filters, int limit) override { check(); lastLimit = limit; appFilters = filters; return apps; }
  std::vector<CategoryUsageSummary> fetchTopCategories(const FilterSnapshot&, int limit) override { check(); categoryLimit = limit; return categories; }
  std::vector<SessionBucket> fetchSessionBuckets(const FilterSnapshot&) override { check(); return buckets; }
  std::vector<HeatmapCell> fetchHeatmap(const FilterSnapshot&) override { check(); return heatmap; }
  std::vector<ContextSwitchPoint> fetchContextSwitchRate(const FilterSnapshot&) override { check(); return switches; }
  std::vector<AppTransition> fetchAppTransitions(const FilterSnapshot&, int) override { check(); return transitions; }
  PeriodDelta fetchPeriodComparison(const FilterSnapshot&, const FilterSnapshot& previous) override { check(); previousFilters = previous; return delta; }
  std::vector<RawSession> fetchRawSessions(const FilterSnapshot&) override { check(); ++rawSessionFetches; return sessions; }
  std::vector<CursorHeatmapBin> fetchCursorHeatmapBins(Date, Date, std::optional<int>,
                                                       const std::optional<std::string>&) override {
    check();
    return bins;
  }
  std::vector<TypedWordRow> fetchTopTypedWords(Date, Date, const std::optional<std::string>&, int) override {
    check();
    return words;
  }
  std::vector<TypedKeyRow> fetchTopKeyCodes(Date, Date, int) override { check(); return keys; }
  std::vector<IntensityPoint> fetchTypingIntensity(Date, Date, bool) override { check(); if (failIntensity) throw std::runtime_error("intensity failed"); return intensity; }
  std::vector<RawKeystrokeEvent> fetchRawKeystrokeEvents(Date, Date, int) override { check(); return keystrokes; }
  void check() const {
    if (!error.empty()) throw std::runtime_error(error);
  }

  std::string error;
  bool failIntensity = false;
  int lastLimit = 0;
  int categoryLimit = 0;
  int rawSessionFetches = 0;
  FilterSnapshot previousFilters;
  FilterSnapshot appFilters;
  DashboardSummary summary;
  std::vector<TrendPoint> trend;
  std::vector<AppUsageSummary> apps;
  std::vector<CategoryUsageSummary> categories;
  std::vector<SessionBucket> buckets;
  std::vector<HeatmapCell> heatmap;
  std::vector<ContextSwitchPoint> switches;
  std::vector<AppTransition> transitions;
  PeriodDelta delta;
  std::vector<RawSession> sessions;
  std::vector<TypedWordRow> words;
  std::vector<TypedKeyRow> keys;
  std::vector<CursorHeatmapBin> bins;
  std::vector<IntensityPoint> intensity;
  std::vector<RawKeystrokeEvent> keystrokes;
  std::vector<RawMouseEvent> mouse;

  std::vector<RawMouseEvent> fetchRawMouseEvents(Date, Date, int) override { check(); return mouse; }
};

class FakeExportBrowsingService : public web_history::BrowsingHistoryServing {
 public:
  using Instant = web_history::Instant;
  std::vector<web_history::BrowsingVisit> fetchVisits(web_history::BrowserSource, Instant, Instant,
                                                      const std::optional<std::string>&, std::int64_t limit) override {
    visitLimit = limit;
    return visits;
  }
  std::vector<web_history::DomainSummary> fetchTopDomains(web_history::BrowserSource, Instant, Instant,
                                                          std::int64_t limit) override {
    domainLimit = limit;
    return domains;
  }
  web_history::BrowsingHistoryComposite fetchCompositeHistory(web_history::BrowserSource, Instant, Instant,
                                                              const std::optional<std::string>&, std::int64_t,
                                                              std::int64_t) override {
    return {};
  }
  std::vector<web_history::PageSummary> fetchPagesForDomain(const std::string&, web_history::BrowserSource, Instant,
                                                            Instant, std::int64_t) override {
    return {};
  }
  std::vector<web_history::BrowserSource> availableBrowsers() override { return {}; }

  std::int64_t visitLimit = 0;
  std::int64_t domainLimit = 0;
  std::vector<web_history::BrowsingVisit> visits;
  std::vector<web_history::DomainSummary> domains;
};

}  // namespace kelvra
