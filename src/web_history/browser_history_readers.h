#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "sql/database.h"
#include "web_history/browsing_history_models.h"

namespace kelvra::web_history {

// Statement readers over one open copy of a browser's history, each for the
// schema of one browser family. They throw BrowsingHistoryError::sqlite (the
// browser's name as context) when a statement cannot be prepared, and also
// when a step fails part-way: a damaged copy never yields a shortened list
// that looks complete.
namespace readers {

// Time encodings of the bound values.
double safariTime(Instant instant);           // seconds since 2001-01-01
double chromiumTime(Instant instant);         // microseconds since 1601-01-01
std::int64_t firefoxTime(Instant instant);    // microseconds since 1970, truncated
Instant fromSafariTime(double value);
Instant fromChromiumTime(std::int64_t value);
Instant fromFirefoxTime(std::int64_t value);

// What a screen shows of a window besides its visit list: visits per
// domain, per local day and per local hour, counted in one pass over the
// window's visits and a look-up of each URL seen. Every visit counted here
// is one the family's visit list would show.
struct HistoryTally {
  std::vector<DomainSummary> domains;
  std::vector<DailyVisitCount> days;    // days with visits, oldest first
  std::vector<HourlyVisitCount> hours;  // hours with visits, ascending
};

// Safari: history_items / history_visits. A visit's domain is its item's
// domain expansion where there is one, else its URL's.
std::vector<BrowsingVisit> safariVisits(sql::Database& db, Instant start, Instant end, const std::string& search,
                                        std::int64_t limit);
// Successful loads whose URL passes countedVisitURL. Domains most visited first, at most `domainLimit`.
HistoryTally safariTally(sql::Database& db, Instant start, Instant end, std::int64_t domainLimit);
std::vector<DomainSummary> safariTopDomains(sql::Database& db, Instant start, Instant end, std::int64_t limit);
std::vector<PageVisit> safariPageVisits(sql::Database& db, const std::string& domain, Instant start, Instant end);

// Chromium family (Chromium, Chrome, Brave, Edge, Vivaldi, Arc): urls / visits.
std::vector<BrowsingVisit> chromiumVisits(sql::Database& db, BrowserSource browser, Instant start, Instant end,
                                          const std::string& search, std::int64_t limit);
// A visit counts towards its day, hour and domain when its URL row exists
// and passes countedVisitURL, as the visit list keeps it. Domains most
// visited first, at most `domainLimit`.
HistoryTally chromiumTally(sql::Database& db, BrowserSource browser, Instant start, Instant end,
                           std::int64_t domainLimit);
std::vector<DomainSummary> chromiumTopDomains(sql::Database& db, BrowserSource browser, Instant start, Instant end,
                                              std::int64_t limit);
std::vector<PageVisit> chromiumPageVisits(sql::Database& db, BrowserSource browser, const std::string& domain,
                                          Instant start, Instant end);

// Firefox, one profile's places.sqlite: moz_places / moz_historyvisits.
std::vector<BrowsingVisit> firefoxVisits(sql::Database& db, Instant start, Instant end, const std::string& search,
                                         std::int64_t limit);
// Visits of places that exist, are not hidden and pass countedVisitURL
// count towards their day, hour and domain. One summary per domain, latest
// visit first; no durations.
HistoryTally firefoxTally(sql::Database& db, Instant start, Instant end);
std::vector<DomainSummary> firefoxTopDomains(sql::Database& db, Instant start, Instant end);
std::vector<PageVisit> firefoxPages(sql::Database& db, const std::string& domain, Instant start, Instant end);

// Whether a URL's derived domain counts as `domain` (itself or "www." + it, any case).
bool isPageDomain(const std::string& urlDomain, const std::string& domain);

}  // namespace readers
}  // namespace kelvra::web_history
