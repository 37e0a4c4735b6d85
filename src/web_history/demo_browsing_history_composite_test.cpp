#include "web_history/demo_browsing_history_composite.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kelvra::web_history {
namespace {

// A stand-in for the demo service: a fixed list of domains, visits spread
// over them deterministically.
class FakeDemoSource : public DemoBrowsingHistorySource {
 public:
  std::vector<std::string> domains = {"github.com", "Docs.Example.org", "news.ycombinator.test", "mail.test"};
  std::vector<int> visitsPerDomain = {3, 5, 3, 1};

  std::vector<BrowsingVisit> generateVisits(Instant start, Instant, BrowserSource browser) const override {
    std::vector<BrowsingVisit> visits;
    for (std::size_t d = 0; d < domains.size(); ++d) {
      for (int i = 0; i < visitsPerDomain[d]; ++i) {
        visits.push_back({"demo-" + std::to_string(d) + "-" + std::to_string(i), "https://" + domains[d] + "/Ünïcode",
                          "Title " + domains[d], domains[d], start + std::chrono::minutes(10 * i), std::nullopt,
                          browser == BrowserSource::all ? BrowserSource::safari : browser});
      }
    }
    return visits;
  }
  DomainSummary makeDomainSummary(const std::string& domain, const std::vector<BrowsingVisit>& visits) const override {
    return {domain, static_cast<std::int64_t>(visits.size()), std::nullopt, visits.front().visitTime};
  }
  bool compareDomains(const DomainSummary& a, const DomainSummary& b) const override {
    if (a.visitCount != b.visitCount) return a.visitCount > b.visitCount;
    auto position = [&](const std::string& d) { return std::find(domains.begin(), domains.end(), d) - domains.begin(); };
    return position(a.domain) < position(b.domain);
  }
  std::vector<DailyVisitCount> dailyVisitCounts(BrowserSource, Instant start, Instant) const override {
    return {{"d", start, 12}};
  }
  std::vector<HourlyVisitCount> hourlyVisitCounts(BrowserSource, Instant, Instant) const override {
    return {{9, 12}};
  }
};

TEST(DemoCompositeTest, PartsAndLimits) {
  FakeDemoSource source;
  const Instant start = timePointFromSeconds(1709251200), end = start + std::chrono::hours(24);
  auto composite = demoCompositeHistory(source, BrowserSource::all, start, end, "", 0, 3);
  EXPECT_TRUE(composite.visits.empty());
  ASSERT_EQ(composite.topDomains.size(), 3u);
  EXPECT_EQ(composite.topDomains[0].domain, "Docs.Example.org");
  EXPECT_EQ(composite.topDomains[1].domain, "github.com");  // ties keep the sample order
  EXPECT_EQ(composite.topDomains[2].domain, "news.ycombinator.test");
  EXPECT_EQ(composite.dailyCounts.size(), 1u);
  EXPECT_EQ(composite.hourlyCounts.size(), 1u);

  // The search reaches titles and domains, in any case, but not URLs; other parts ignore it.
  auto searched = demoCompositeHistory(source, BrowserSource::chrome, start, end, "EXAMPLE", 4, 10);
  EXPECT_EQ(searched.visits.size(), 4u);
  EXPECT_EQ(searched.visits[0].browser, BrowserSource::chrome);
  EXPECT_EQ(searched.topDomains.size(), 4u);
  EXPECT_TRUE(demoCompositeVisits(source, BrowserSource::all, start, end, "ünïcode", 10).empty());
  EXPECT_TRUE(demoCompositeVisits(source, BrowserSource::all, start, end, "nothing", 10).empty());
  EXPECT_TRUE(containsIgnoringCase("Straße", "STRASSE"));
}

}  // namespace
}  // namespace kelvra::web_history
