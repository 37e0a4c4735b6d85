#include "blocking/browsing_history_visit_reader.h"

namespace kelvra {

BrowsingHistoryVisitReader::BrowsingHistoryVisitReader(
    std::shared_ptr<web_history::BrowsingHistoryServing> service)
    : m_service(std::move(service)) {}

std::vector<std::string> BrowsingHistoryVisitReader::availableBrowsers() const {
  std::vector<std::string> names;
  for (const auto browser : m_service->availableBrowsers())
    names.emplace_back(web_history::rawValue(browser));
  return names;
}

std::vector<WebsiteVisit> BrowsingHistoryVisitReader::fetchVisits(const std::string& browser,
                                                                  double start, double end,
                                                                  int limit) {
  const auto source = web_history::browserSourceFromRawValue(browser);
  if (!source) return {};
  std::vector<WebsiteVisit> visits;
  for (const auto& visit : m_service->fetchVisits(*source, timePointFromSeconds(start),
                                                  timePointFromSeconds(end), std::nullopt, limit)) {
    visits.push_back(WebsiteVisit{visit.url, visit.domain, secondsFromTimePoint(visit.visitTime),
                                  visit.durationSeconds});
  }
  return visits;
}

}  // namespace kelvra
