#include "web_history/demo_browsing_history_composite.h"

#include <unicode/unistr.h>

#include <algorithm>
#include <map>

namespace kelvra::web_history {

bool containsIgnoringCase(const std::string& text, const std::string& search) {
  if (search.empty()) return true;
  icu::UnicodeString folded = icu::UnicodeString::fromUTF8(text);
  folded.foldCase();
  icu::UnicodeString needle = icu::UnicodeString::fromUTF8(search);
  needle.foldCase();
  return folded.indexOf(needle) >= 0;
}

std::vector<BrowsingVisit> demoCompositeVisits(const DemoBrowsingHistorySource& source, BrowserSource browser,
                                               Instant start, Instant end, const std::string& search,
                                               std::int64_t limit) {
  if (limit < 1) return {};
  std::vector<BrowsingVisit> visits;
  for (auto& visit : source.generateVisits(start, end, browser)) {
    if (!search.empty() && !containsIgnoringCase(visit.title, search) && !containsIgnoringCase(visit.domain, search))
      continue;
    visits.push_back(std::move(visit));
    if (static_cast<std::int64_t>(visits.size()) == limit) break;
  }
  return visits;
}

std::vector<DomainSummary> demoCompositeTopDomains(const DemoBrowsingHistorySource& source, BrowserSource browser,
                                                   Instant start, Instant end, std::int64_t limit) {
  std::vector<std::string> order;
  std::map<std::string, std::vector<BrowsingVisit>> groups;
  for (auto& visit : source.generateVisits(start, end, browser)) {
    auto [it, inserted] = groups.try_emplace(visit.domain);
    if (inserted) order.push_back(visit.domain);
    it->second.push_back(std::move(visit));
  }
  std::vector<DomainSummary> domains;
  for (const auto& domain : order) domains.push_back(source.makeDomainSummary(domain, groups[domain]));
  std::stable_sort(domains.begin(), domains.end(),
                   [&](const DomainSummary& a, const DomainSummary& b) { return source.compareDomains(a, b); });
  if (limit < 0) limit = 0;
  if (static_cast<std::uint64_t>(limit) < domains.size()) domains.resize(static_cast<std::size_t>(limit));
  return domains;
}

BrowsingHistoryComposite demoCompositeHistory(const DemoBrowsingHistorySource& source, BrowserSource browser,
                                              Instant start, Instant end, const std::string& search,
                                              std::int64_t visitLimit, std::int64_t domainLimit) {
  // The four parts are independent; each generates the same sample visits.
  BrowsingHistoryComposite composite;
  composite.visits = demoCompositeVisits(source, browser, start, end, search, visitLimit);
  composite.topDomains = demoCompositeTopDomains(source, browser, start, end, domainLimit);
  composite.dailyCounts = source.dailyVisitCounts(browser, start, end);
  composite.hourlyCounts = source.hourlyVisitCounts(browser, start, end);
  return composite;
}

}  // namespace kelvra::web_history
