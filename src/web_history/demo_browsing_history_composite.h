#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "web_history/browsing_history_models.h"

namespace kelvra::web_history {

// What the demo browsing-history service supplies to its composite answer:
// a deterministic generator of sample visits and its ordering rules.
class DemoBrowsingHistorySource {
 public:
  virtual ~DemoBrowsingHistorySource() = default;
  // The same browser and window always give the same visits.
  virtual std::vector<BrowsingVisit> generateVisits(Instant start, Instant end, BrowserSource browser) const = 0;
  virtual DomainSummary makeDomainSummary(const std::string& domain,
                                          const std::vector<BrowsingVisit>& visits) const = 0;
  // Whether a goes before b: more visits first, then the sample-list order.
  virtual bool compareDomains(const DomainSummary& a, const DomainSummary& b) const = 0;
  virtual std::vector<DailyVisitCount> dailyVisitCounts(BrowserSource browser, Instant start, Instant end) const = 0;
  virtual std::vector<HourlyVisitCount> hourlyVisitCounts(BrowserSource browser, Instant start, Instant end) const = 0;
};

// The sample visits of the window whose title or domain contains `search`
// (case-insensitively; URLs are not searched), the first `limit` of them.
std::vector<BrowsingVisit> demoCompositeVisits(const DemoBrowsingHistorySource& source, BrowserSource browser,
                                               Instant start, Instant end, const std::string& search,
                                               std::int64_t limit);
// One summary per sample domain in the demo order, the first `limit`.
std::vector<DomainSummary> demoCompositeTopDomains(const DemoBrowsingHistorySource& source, BrowserSource browser,
                                                   Instant start, Instant end, std::int64_t limit);
// The four parts of one composite request; the search only reaches the visits.
BrowsingHistoryComposite demoCompositeHistory(const DemoBrowsingHistorySource& source, BrowserSource browser,
                                              Instant start, Instant end, const std::string& search,
                                              std::int64_t visitLimit, std::int64_t domainLimit);

// Case-insensitive containment by full Unicode case folding.
bool containsIgnoringCase(const std::string& text, const std::string& search);

}  // namespace kelvra::web_history
