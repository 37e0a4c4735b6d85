#include "blocking/browsing_history_visit_reader.h"

#include <gtest/gtest.h>

namespace kelvra {
namespace {

using namespace web_history;

class FakeBrowsingHistory final : public BrowsingHistoryServing {
 public:
  std::vector<BrowsingVisit> fetchVisits(BrowserSource browser, Instant start, Instant end,
                                         const std::optional<std::string>& search,
                                         std::int64_t limit) override {
    asked = {browser, secondsFromTimePoint(start), secondsFromTimePoint(end), limit};
    searched = search;
    BrowsingVisit visit;
    visit.url = "https://example.com/a";
    visit.domain = "example.com";
    visit.visitTime = timePointFromSeconds(1234.5);
    visit.durationSeconds = 3;
    visit.browser = browser;
    return {visit};
  }
  std::vector<DomainSummary> fetchTopDomains(BrowserSource, Instant, Instant,
                                             std::int64_t) override {
    return {};
  }
  BrowsingHistoryComposite fetchCompositeHistory(BrowserSource, Instant, Instant,
                                                 const std::optional<std::string>&, std::int64_t,
                                                 std::int64_t) override {
    return {};
  }
  std::vector<PageSummary> fetchPagesForDomain(const std::string&, BrowserSource, Instant, Instant,
                                               std::int64_t) override {
    return {};
  }
  std::vector<BrowserSource> availableBrowsers() override {
    return {BrowserSource::all, BrowserSource::firefox, BrowserSource::chrome};
  }

  struct Asked {
    BrowserSource browser = BrowserSource::all;
    double start = 0;
    double end = 0;
    std::int64_t limit = 0;
  } asked;
  std::optional<std::string> searched = "unset";
};

TEST(BrowsingHistoryVisitReader, AdaptsBrowsersAndVisits) {
  auto service = std::make_shared<FakeBrowsingHistory>();
  BrowsingHistoryVisitReader reader(service);
  EXPECT_EQ(reader.availableBrowsers(), (std::vector<std::string>{"All", "Firefox", "Chrome"}));
  const auto visits = reader.fetchVisits("Firefox", 1000, 2000, 250);
  EXPECT_EQ(service->asked.browser, BrowserSource::firefox);
  EXPECT_DOUBLE_EQ(service->asked.start, 1000);
  EXPECT_DOUBLE_EQ(service->asked.end, 2000);
  EXPECT_EQ(service->asked.limit, 250);
  EXPECT_FALSE(service->searched);
  ASSERT_EQ(visits.size(), 1u);
  EXPECT_EQ(visits[0].url, "https://example.com/a");
  EXPECT_DOUBLE_EQ(visits[0].visitTime, 1234.5);
  EXPECT_EQ(visits[0].durationSeconds, 3);
  EXPECT_TRUE(reader.fetchVisits("Netscape", 0, 1, 1).empty());
}

}  // namespace
}  // namespace kelvra
