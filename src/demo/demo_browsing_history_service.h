#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/local_calendar.h"
#include "web_history/browsing_history_serving.h"
#include "web_history/demo_browsing_history_composite.h"

namespace kelvra {

// The five sample websites of demo mode, in ranking order.
const std::vector<std::string>& demoDomains();
// The page title every visit to a domain carries ("Product page" for others).
std::string demoPageTitle(const std::string& domain);

// The browsing-history service of demo mode: visits generated afresh for
// every request from the window and the browser, without randomness, over
// the sample domains. Reads no browser file and never fails. Immutable, so
// any thread may call it.
class DemoBrowsingHistoryService final : public web_history::BrowsingHistoryServing,
                                         public web_history::DemoBrowsingHistorySource {
 public:
  using BrowserSource = web_history::BrowserSource;
  using Instant = web_history::Instant;

  explicit DemoBrowsingHistoryService(LocalCalendar calendar,
                                      std::vector<std::string> domains = demoDomains());

  const LocalCalendar& calendar() const { return m_calendar; }
  const std::vector<std::string>& domains() const { return m_domains; }

  // ---- BrowsingHistoryServing ------------------------------------------------
  std::vector<web_history::BrowsingVisit> fetchVisits(BrowserSource browser, Instant start,
                                                      Instant end,
                                                      const std::optional<std::string>& search,
                                                      std::int64_t limit) override;
  std::vector<web_history::DomainSummary> fetchTopDomains(BrowserSource browser, Instant start,
                                                          Instant end, std::int64_t limit) override;
  web_history::BrowsingHistoryComposite fetchCompositeHistory(
      BrowserSource browser, Instant start, Instant end, const std::optional<std::string>& search,
      std::int64_t visitLimit, std::int64_t topDomainLimit) override;
  std::vector<web_history::PageSummary> fetchPagesForDomain(const std::string& domain,
                                                            BrowserSource browser, Instant start,
                                                            Instant end,
                                                            std::int64_t limit) override;
  // Firefox, Chromium, Chrome and Brave, always.
  std::vector<BrowserSource> availableBrowsers() override;

  // ---- DemoBrowsingHistorySource -----------------------------------------------
  // Newest first: one visit every 28 minutes back from `end`, at most 420.
  std::vector<web_history::BrowsingVisit> generateVisits(Instant start, Instant end,
                                                         BrowserSource browser) const override;
  web_history::DomainSummary makeDomainSummary(
      const std::string& domain,
      const std::vector<web_history::BrowsingVisit>& visits) const override;
  bool compareDomains(const web_history::DomainSummary& a,
                      const web_history::DomainSummary& b) const override;
  std::vector<web_history::DailyVisitCount> dailyVisitCounts(BrowserSource browser, Instant start,
                                                             Instant end) const override;
  std::vector<web_history::HourlyVisitCount> hourlyVisitCounts(BrowserSource browser, Instant start,
                                                               Instant end) const override;

 private:
  LocalCalendar m_calendar;
  std::vector<std::string> m_domains;
};

}  // namespace kelvra
