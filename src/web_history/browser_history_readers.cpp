#include "web_history/browser_history_readers.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <map>
#include <optional>
#include <unordered_map>

#include "web_history/browsing_history_error.h"
#include "web_history/local_day_hours.h"
#include "web_history/url_rules.h"

namespace kelvra::web_history::readers {
namespace {

constexpr double kSafariEpochOffset = 978307200.0;
constexpr std::int64_t kChromiumEpochOffset = 11644473600LL;

// Runs a read and turns every SQLite failure into the reader's error, with
// the connection's message, before the caller sees any rows.
template <typename Read>
auto guarded(sql::Database& /*db*/, const char* context, Read&& read) -> decltype(read()) {
  try {
    return read();
  } catch (const sql::SqlError& error) {
    throw BrowsingHistoryError::sqlite(context, sqliteMessage(error));
  }
}

std::string textOrEmpty(const sql::Statement& statement, int column) {
  return statement.columnOptionalText(column).value_or("");
}

std::string likePattern(const std::string& search) { return "%" + search + "%"; }

std::int64_t clamp32(std::int64_t value) { return std::clamp<std::int64_t>(value, INT_MIN, INT_MAX); }

std::optional<double> chromiumDuration(const sql::Statement& statement, int column) {
  const auto micros = statement.columnOptionalInt64(column);
  if (!micros || *micros < 1) return std::nullopt;
  return static_cast<double>(*micros) / 1000000.0;
}

// Visits per local day and hour, as SQLite's DATE(…, 'localtime') and
// STRFTIME('%H', …, 'localtime') of the whole seconds would group them.
class DayHourCounts {
 public:
  LocalDayHours::DayHour localTime(std::int64_t utcSeconds) { return m_clock.at(utcSeconds); }
  void add(LocalDayHours::DayHour local) {
    // Visits mostly come in time order: a day's counter is looked up once per run of it.
    if (local.day != m_lastDay || m_lastCount == nullptr) {
      m_lastDay = local.day;
      m_lastCount = &m_days[local.day];
    }
    ++*m_lastCount;
    ++m_hours[static_cast<std::size_t>(local.hour)];
  }
  // Takes back a visit added before.
  void remove(LocalDayHours::DayHour local) {
    --m_days[local.day];
    --m_hours[static_cast<std::size_t>(local.hour)];
  }
  void fill(HistoryTally& tally) const {
    for (const auto& [day, count] : m_days) {
      if (count <= 0) continue;
      if (const auto date = parseLocalDayKey(LocalDayHours::dayKey(day)))
        tally.days.push_back({makeUuid(), *date, count});
    }
    for (int hour = 0; hour < 24; ++hour) {
      if (const auto count = m_hours[static_cast<std::size_t>(hour)]; count > 0) tally.hours.push_back({hour, count});
    }
  }

 private:
  LocalDayHours m_clock;
  std::map<std::int64_t, std::int64_t> m_days;
  std::array<std::int64_t, 24> m_hours{};
  std::int64_t m_lastDay = 0;
  std::int64_t* m_lastCount = nullptr;
};

// Whether a window spans most of the time a visits table covers: then one
// scan of the table is cheaper than walking its time index with a row
// look-up per visit (a year of history against a week's window, say).
bool windowCoversMostVisits(sql::Database& db, std::string_view table, std::string_view column, double from,
                            double to) {
  auto span = db.prepare("SELECT (SELECT MIN(" + std::string(column) + ") FROM " + std::string(table) +
                         "), (SELECT MAX(" + std::string(column) + ") FROM " + std::string(table) + ")");
  if (!span.step() || span.isNull(0) || span.isNull(1)) return false;
  const double first = span.columnDouble(0);
  const double last = span.columnDouble(1);
  if (last <= first) return true;
  const double covered = std::min(to, last) - std::max(from, first);
  return covered >= (last - first) / 3;
}

// Calls `found(id, row)` for each of `ids` (ascending) that has a row, in
// ascending order: one look-up per id when they are few beside the table,
// else one scan of the table in id order. `lookup` selects the columns by
// "?1" = id, `scan` selects the id and then the same columns, by id.
template <typename Found>
void forEachRowById(sql::Database& db, const std::vector<std::int64_t>& ids, std::string_view table,
                    std::string_view columns, Found&& found) {
  if (ids.empty()) return;
  std::int64_t largestId = 0;
  {
    auto largest = db.prepare("SELECT MAX(id) FROM " + std::string(table));
    if (largest.step()) largestId = largest.columnOptionalInt64(0).value_or(0);
  }
  if (static_cast<std::int64_t>(ids.size()) * 8 < largestId) {
    auto lookup = db.prepare("SELECT " + std::string(columns) + " FROM " + std::string(table) + " WHERE id = ?1");
    for (const auto id : ids) {
      lookup.bind(1, id);
      if (lookup.step()) found(id, lookup, 0);
      lookup.reset();
    }
    return;
  }
  auto scan = db.prepare("SELECT id, " + std::string(columns) + " FROM " + std::string(table) + " ORDER BY id");
  auto next = ids.begin();
  while (next != ids.end() && scan.step()) {
    const auto id = scan.columnInt64(0);
    while (next != ids.end() && *next < id) ++next;
    if (next != ids.end() && *next == id) found(id, scan, 1);
  }
}

std::vector<DomainSummary> summariesByCount(std::unordered_map<std::string, DomainSummary> table, std::int64_t limit) {
  std::vector<DomainSummary> domains;
  domains.reserve(table.size());
  for (auto& [domain, summary] : table) domains.push_back(std::move(summary));
  sortDomainsByCount(domains);
  if (limit < 0) limit = 0;
  if (static_cast<std::size_t>(limit) < domains.size()) domains.resize(static_cast<std::size_t>(limit));
  return domains;
}

}  // namespace

double safariTime(Instant instant) { return secondsFromTimePoint(instant) - kSafariEpochOffset; }
double chromiumTime(Instant instant) {
  return (secondsFromTimePoint(instant) + static_cast<double>(kChromiumEpochOffset)) * 1000000.0;
}
std::int64_t firefoxTime(Instant instant) {
  return std::chrono::duration_cast<std::chrono::microseconds>(instant.time_since_epoch()).count();
}
Instant fromSafariTime(double value) { return timePointFromSeconds(value + kSafariEpochOffset); }
Instant fromChromiumTime(std::int64_t value) {
  return timePointFromSeconds(static_cast<double>(value) / 1000000.0 - static_cast<double>(kChromiumEpochOffset));
}
Instant fromFirefoxTime(std::int64_t value) { return timePointFromSeconds(static_cast<double>(value) / 1000000.0); }

bool isPageDomain(const std::string& urlDomain, const std::string& domain) {
  const auto host = lowercasedASCII(urlDomain);
  const auto wanted = lowercasedASCII(domain);
  return host == wanted || host == "www." + wanted;
}

// ---- Safari ---------------------------------------------------------------

std::vector<BrowsingVisit> safariVisits(sql::Database& db, Instant start, Instant end, const std::string& search,
                                        std::int64_t limit) {
  return guarded(db, "Safari", [&] {
    std::string query =
        "SELECT hi.url, hv.title, hv.visit_time, hi.domain_expansion\n"
        "FROM history_visits hv\n"
        "JOIN history_items hi ON hi.id = hv.history_item\n"
        "WHERE hv.visit_time >= ?1 AND hv.visit_time <= ?2\n"
        "  AND hv.load_successful = 1";
    if (!search.empty()) query += " AND (hi.url LIKE ?3 OR hv.title LIKE ?3 OR hi.domain_expansion LIKE ?3)";
    query += " ORDER BY hv.visit_time DESC LIMIT ?4";
    auto statement = db.prepare(query);
    statement.bind(1, safariTime(start)).bind(2, safariTime(end));
    if (!search.empty()) statement.bind(3, likePattern(search));
    statement.bind(4, clamp32(limit));
    std::vector<BrowsingVisit> visits;
    while (statement.step()) {
      auto counted = countedVisitURL(statement.columnOptionalText(0));
      if (!counted) continue;
      const double stored = statement.columnDouble(2);
      const auto expansion = textOrEmpty(statement, 3);
      const auto title = textOrEmpty(statement, 1);
      BrowsingVisit visit;
      visit.id = "safari-" + shortestDoubleText(stored) + "-" + urlHashText(counted->url);
      visit.url = std::move(counted->url);
      visit.title = title.empty() ? counted->domain : title;
      visit.domain = expansion.empty() ? std::move(counted->domain) : expansion;
      visit.visitTime = fromSafariTime(stored);
      visit.browser = BrowserSource::safari;
      visits.push_back(std::move(visit));
    }
    return visits;
  });
}

HistoryTally safariTally(sql::Database& db, Instant start, Instant end, std::int64_t domainLimit) {
  return guarded(db, "Safari", [&] {
    auto statement = db.prepare(
        "SELECT hi.url, hi.domain_expansion, hv.visit_time\n"
        "FROM history_visits hv\n"
        "JOIN history_items hi ON hi.id = hv.history_item\n"
        "WHERE hv.visit_time >= ?1 AND hv.visit_time <= ?2\n"
        "  AND hv.load_successful = 1");
    statement.bind(1, safariTime(start)).bind(2, safariTime(end));
    DayHourCounts counts;
    std::unordered_map<std::string, DomainSummary> table;
    while (statement.step()) {
      auto counted = countedVisitURL(statement.columnOptionalText(0));
      if (!counted) continue;
      const auto expansion = textOrEmpty(statement, 1);
      auto domain = expansion.empty() ? std::move(counted->domain) : expansion;
      const double stored = statement.columnDouble(2);
      const auto instant = fromSafariTime(stored);
      counts.add(counts.localTime(static_cast<std::int64_t>(std::floor(stored + kSafariEpochOffset))));
      auto [it, inserted] = table.try_emplace(domain, DomainSummary{domain, 1, std::nullopt, instant});
      if (!inserted) {
        ++it->second.visitCount;
        if (instant > it->second.lastVisitTime) it->second.lastVisitTime = instant;
      }
    }
    HistoryTally tally;
    counts.fill(tally);
    tally.domains = summariesByCount(std::move(table), domainLimit);
    return tally;
  });
}

std::vector<DomainSummary> safariTopDomains(sql::Database& db, Instant start, Instant end, std::int64_t limit) {
  return safariTally(db, start, end, limit).domains;
}

std::vector<PageVisit> safariPageVisits(sql::Database& db, const std::string& domain, Instant start, Instant end) {
  return guarded(db, "Safari", [&] {
    auto statement = db.prepare(
        "SELECT hi.url, hv.title, hv.visit_time\n"
        "FROM history_visits hv\n"
        "JOIN history_items hi ON hi.id = hv.history_item\n"
        "WHERE hv.visit_time >= ?1 AND hv.visit_time <= ?2\n"
        "  AND hv.load_successful = 1\n"
        "ORDER BY hv.visit_time DESC");
    statement.bind(1, safariTime(start)).bind(2, safariTime(end));
    std::vector<PageVisit> visits;
    while (statement.step()) {
      auto counted = countedVisitURL(statement.columnOptionalText(0));
      if (!counted || !isPageDomain(counted->domain, domain)) continue;
      const double stored = statement.columnDouble(2);
      const auto title = textOrEmpty(statement, 1);
      PageVisit visit;
      visit.id = "safari-page-" + shortestDoubleText(stored) + "-" + urlHashText(counted->url);
      visit.path = pathFromURL(counted->url);
      visit.url = std::move(counted->url);
      visit.title = title.empty() ? visit.path : title;
      visit.visitTime = fromSafariTime(stored);
      visit.browser = BrowserSource::safari;
      visits.push_back(std::move(visit));
    }
    return visits;
  });
}

// ---- Chromium family ------------------------------------------------------

std::vector<BrowsingVisit> chromiumVisits(sql::Database& db, BrowserSource browser, Instant start, Instant end,
                                          const std::string& search, std::int64_t limit) {
  const std::string name(rawValue(browser));
  return guarded(db, name.c_str(), [&] {
    std::string query =
        "SELECT u.url, u.title, v.visit_time, v.visit_duration\n"
        "FROM visits v\n"
        "JOIN urls u ON u.id = v.url\n"
        "WHERE v.visit_time >= ?1 AND v.visit_time <= ?2";
    if (!search.empty()) query += " AND (u.url LIKE ?3 OR u.title LIKE ?3)";
    query += " ORDER BY v.visit_time DESC LIMIT ?4";
    auto statement = db.prepare(query);
    statement.bind(1, chromiumTime(start)).bind(2, chromiumTime(end));
    if (!search.empty()) statement.bind(3, likePattern(search));
    statement.bind(4, limit);
    const std::string prefix = lowercasedASCII(name) + "-";
    std::vector<BrowsingVisit> visits;
    while (statement.step()) {
      auto counted = countedVisitURL(statement.columnOptionalText(0));
      if (!counted) continue;
      const auto stored = statement.columnInt64(2);
      const auto title = textOrEmpty(statement, 1);
      BrowsingVisit visit;
      visit.id = prefix + std::to_string(stored) + "-" + urlHashText(counted->url);
      visit.url = std::move(counted->url);
      visit.domain = std::move(counted->domain);
      visit.title = title.empty() ? visit.domain : title;
      visit.visitTime = fromChromiumTime(stored);
      visit.durationSeconds = chromiumDuration(statement, 3);
      visit.browser = browser;
      visits.push_back(std::move(visit));
    }
    return visits;
  });
}

HistoryTally chromiumTally(sql::Database& db, BrowserSource browser, Instant start, Instant end,
                           std::int64_t domainLimit) {
  const std::string name(rawValue(browser));
  return guarded(db, name.c_str(), [&] {
    struct UrlTally {
      std::int64_t count = 0;
      std::int64_t lastVisit = 0;
      std::int64_t duration = 0;  // microseconds
      bool counts = false;        // its row exists and passes countedVisitURL
    };
    std::unordered_map<std::int64_t, UrlTally> urls;
    DayHourCounts counts;
    // "+" keeps the planner off the time index where a scan is cheaper.
    const bool scan = windowCoversMostVisits(db, "visits", "visit_time", chromiumTime(start), chromiumTime(end));
    auto statement = db.prepare(scan ? "SELECT v.url, v.visit_time, v.visit_duration\n"
                                       "FROM visits v\n"
                                       "WHERE +v.visit_time >= ?1 AND +v.visit_time <= ?2"
                                     : "SELECT v.url, v.visit_time, v.visit_duration\n"
                                       "FROM visits v\n"
                                       "WHERE v.visit_time >= ?1 AND v.visit_time <= ?2");
    statement.bind(1, chromiumTime(start)).bind(2, chromiumTime(end));
    while (statement.step()) {
      const auto time = statement.columnInt64(1);
      counts.add(counts.localTime(time / 1000000 - kChromiumEpochOffset));
      auto& url = urls[statement.columnInt64(0)];
      if (url.count == 0 || time > url.lastVisit) url.lastVisit = time;
      ++url.count;
      url.duration += statement.columnOptionalInt64(2).value_or(0);
    }

    // Each URL's text is parsed once, in id order, however often it was visited.
    std::vector<std::int64_t> ids;
    ids.reserve(urls.size());
    for (const auto& entry : urls) ids.push_back(entry.first);
    std::sort(ids.begin(), ids.end());
    std::unordered_map<std::string, DomainSummary> table;
    std::unordered_map<std::string, double> durations;
    forEachRowById(db, ids, "urls", "url", [&](std::int64_t id, const sql::Statement& row, int column) {
      const auto counted = countedVisitURL(row.columnOptionalText(column));
      if (!counted) return;
      auto& url = urls[id];
      url.counts = true;
      const auto& domain = counted->domain;
      const auto instant = fromChromiumTime(url.lastVisit);
      auto [it, inserted] = table.try_emplace(domain, DomainSummary{domain, url.count, std::nullopt, instant});
      if (!inserted) {
        it->second.visitCount += url.count;
        if (instant > it->second.lastVisitTime) it->second.lastVisitTime = instant;
      }
      durations[domain] += static_cast<double>(url.duration) / 1000000.0;
    });
    // The visits of URLs that count nowhere (a local file, a browser page, a
    // row that is gone) leave the day and hour counts again: such URLs are
    // few, and the URL index finds their visits.
    auto visitsOf = db.prepare(
        "SELECT v.visit_time FROM visits v\n"
        "WHERE v.url = ?1 AND +v.visit_time >= ?2 AND +v.visit_time <= ?3");
    visitsOf.bind(2, chromiumTime(start)).bind(3, chromiumTime(end));
    for (const auto id : ids) {
      if (urls[id].counts) continue;
      visitsOf.bind(1, id);
      while (visitsOf.step()) counts.remove(counts.localTime(visitsOf.columnInt64(0) / 1000000 - kChromiumEpochOffset));
      visitsOf.reset();
    }
    HistoryTally tally;
    counts.fill(tally);
    for (auto& [domain, summary] : table) {
      if (durations[domain] > 0) summary.totalDurationSeconds = durations[domain];
    }
    tally.domains = summariesByCount(std::move(table), domainLimit);
    return tally;
  });
}

std::vector<DomainSummary> chromiumTopDomains(sql::Database& db, BrowserSource browser, Instant start, Instant end,
                                              std::int64_t limit) {
  return chromiumTally(db, browser, start, end, limit).domains;
}

namespace {

// What a page visit takes from its URL, worked out once per URL.
struct PageUrl {
  std::string url;
  std::string title;
  std::string path;
  std::string hash;
};

// One visit of a page, before it becomes a PageVisit.
struct PageHit {
  const PageUrl* page;
  std::int64_t time;
  std::optional<double> duration;
};

// The domain's URLs: only URLs holding the domain's text (lower-cased) can
// match it, as its host is part of the URL as written; the exact test
// decides. `select` reads id, URL and title of such URLs by "?1".
std::unordered_map<std::int64_t, PageUrl> pageUrls(sql::Database& db, const std::string& select,
                                                   const std::string& domain) {
  std::unordered_map<std::int64_t, PageUrl> pages;
  auto statement = db.prepare(select);
  statement.bind(1, lowercasedASCII(domain));
  while (statement.step()) {
    auto counted = countedVisitURL(statement.columnOptionalText(1));
    if (!counted || !isPageDomain(counted->domain, domain)) continue;
    PageUrl page;
    page.path = pathFromURL(counted->url);
    const auto title = textOrEmpty(statement, 2);
    page.title = title.empty() ? page.path : title;
    page.hash = urlHashText(counted->url);
    page.url = std::move(counted->url);
    pages.emplace(statement.columnInt64(0), std::move(page));
  }
  return pages;
}

void sortNewestFirst(std::vector<PageHit>& hits) {
  std::stable_sort(hits.begin(), hits.end(), [](const PageHit& a, const PageHit& b) { return a.time > b.time; });
}

}  // namespace

std::vector<PageVisit> chromiumPageVisits(sql::Database& db, BrowserSource browser, const std::string& domain,
                                          Instant start, Instant end) {
  const std::string name(rawValue(browser));
  return guarded(db, name.c_str(), [&] {
    const auto pages =
        pageUrls(db, "SELECT c.id, c.url, c.title FROM urls c WHERE instr(lower(c.url), ?1) > 0", domain);
    // Each page's visits through the URL index: a busy domain's visits are
    // a fraction of the window's.
    auto visitsOf = db.prepare(
        "SELECT v.visit_time, v.visit_duration\n"
        "FROM visits v\n"
        "WHERE v.url = ?1 AND +v.visit_time >= ?2 AND +v.visit_time <= ?3");
    visitsOf.bind(2, chromiumTime(start)).bind(3, chromiumTime(end));
    std::vector<PageHit> hits;
    for (const auto& [id, page] : pages) {
      visitsOf.bind(1, id);
      while (visitsOf.step()) hits.push_back({&page, visitsOf.columnInt64(0), chromiumDuration(visitsOf, 1)});
      visitsOf.reset();
    }
    sortNewestFirst(hits);
    const std::string prefix = lowercasedASCII(name) + "-page-";
    std::vector<PageVisit> visits;
    visits.reserve(hits.size());
    for (const auto& hit : hits) {
      PageVisit visit;
      visit.id = prefix + std::to_string(hit.time) + "-" + hit.page->hash;
      visit.url = hit.page->url;
      visit.path = hit.page->path;
      visit.title = hit.page->title;
      visit.visitTime = fromChromiumTime(hit.time);
      visit.durationSeconds = hit.duration;
      visit.browser = browser;
      visits.push_back(std::move(visit));
    }
    return visits;
  });
}

// ---- Firefox --------------------------------------------------------------

std::vector<BrowsingVisit> firefoxVisits(sql::Database& db, Instant start, Instant end, const std::string& search,
                                         std::int64_t limit) {
  return guarded(db, "Firefox", [&] {
    std::string query =
        "SELECT p.url, p.title, v.visit_date\n"
        "FROM moz_historyvisits v\n"
        "JOIN moz_places p ON p.id = v.place_id\n"
        "WHERE v.visit_date >= ?1 AND v.visit_date <= ?2\n"
        "  AND IFNULL(p.hidden, 0) = 0";
    if (!search.empty()) query += " AND (p.url LIKE ?3 OR p.title LIKE ?3 OR p.rev_host LIKE ?3)";
    query += " ORDER BY v.visit_date DESC LIMIT ?4";
    auto statement = db.prepare(query);
    statement.bind(1, firefoxTime(start)).bind(2, firefoxTime(end));
    if (!search.empty()) statement.bind(3, likePattern(search));
    statement.bind(4, limit);
    std::vector<BrowsingVisit> visits;
    while (statement.step()) {
      auto counted = countedVisitURL(statement.columnOptionalText(0));
      if (!counted) continue;
      const auto stored = statement.columnInt64(2);
      const auto title = textOrEmpty(statement, 1);
      BrowsingVisit visit;
      visit.id = "firefox-" + std::to_string(stored) + "-" + urlHashText(counted->url);
      visit.url = std::move(counted->url);
      visit.domain = std::move(counted->domain);
      visit.title = title.empty() ? visit.domain : title;
      visit.visitTime = fromFirefoxTime(stored);
      visit.browser = BrowserSource::firefox;
      visits.push_back(std::move(visit));
    }
    return visits;
  });
}

HistoryTally firefoxTally(sql::Database& db, Instant start, Instant end) {
  return guarded(db, "Firefox", [&] {
    struct PlaceTally {
      std::int64_t id = 0;
      std::int64_t count = 0;
      std::int64_t lastVisit = 0;
      bool counts = false;  // exists, is not hidden and passes countedVisitURL
    };
    std::vector<PlaceTally> places;
    std::unordered_map<std::int64_t, std::uint32_t> placeIndex;
    // Whether a visit counts depends on its place, known only after the
    // pass: each visit keeps its place and local day and hour until then.
    struct VisitTime {
      std::uint32_t place;
      LocalDayHours::DayHour local;
    };
    std::vector<VisitTime> visitTimes;
    DayHourCounts counts;
    // Over most of the history, the (place, date) index holds every column
    // read: "+" keeps the planner off the date index.
    const bool scan = windowCoversMostVisits(db, "moz_historyvisits", "visit_date",
                                             static_cast<double>(firefoxTime(start)),
                                             static_cast<double>(firefoxTime(end)));
    auto statement = db.prepare(scan ? "SELECT v.place_id, v.visit_date\n"
                                       "FROM moz_historyvisits v\n"
                                       "WHERE +v.visit_date >= ?1 AND +v.visit_date <= ?2 AND v.place_id IS NOT NULL"
                                     : "SELECT v.place_id, v.visit_date\n"
                                       "FROM moz_historyvisits v\n"
                                       "WHERE v.visit_date >= ?1 AND v.visit_date <= ?2 AND v.place_id IS NOT NULL");
    statement.bind(1, firefoxTime(start)).bind(2, firefoxTime(end));
    while (statement.step()) {
      const auto id = statement.columnInt64(0);
      const auto date = statement.columnInt64(1);
      auto [it, inserted] = placeIndex.try_emplace(id, static_cast<std::uint32_t>(places.size()));
      if (inserted) places.push_back({id, 0, date, false});
      PlaceTally& place = places[it->second];
      ++place.count;
      if (date > place.lastVisit) place.lastVisit = date;
      visitTimes.push_back({it->second, counts.localTime(date / 1000000)});
    }

    std::vector<std::int64_t> ids;
    ids.reserve(places.size());
    for (const auto& place : places) ids.push_back(place.id);
    std::sort(ids.begin(), ids.end());
    HistoryTally tally;
    std::unordered_map<std::string, std::size_t> domainIndex;
    forEachRowById(db, ids, "moz_places", "url, IFNULL(hidden, 0) = 0",
                   [&](std::int64_t id, const sql::Statement& row, int column) {
                     PlaceTally& place = places[placeIndex[id]];
                     if (row.columnInt64(column + 1) == 0) return;  // hidden
                     const auto counted = countedVisitURL(row.columnOptionalText(column));
                     if (!counted) return;
                     place.counts = true;
                     const auto& domain = counted->domain;
                     const auto instant = fromFirefoxTime(place.lastVisit);
                     auto [it, inserted] = domainIndex.try_emplace(domain, tally.domains.size());
                     if (inserted) {
                       tally.domains.push_back({domain, place.count, std::nullopt, instant});
                     } else {
                       auto& summary = tally.domains[it->second];
                       summary.visitCount += place.count;
                       if (instant > summary.lastVisitTime) summary.lastVisitTime = instant;
                     }
                   });
    // Newest first, as a scan of the visits from the newest would meet them.
    std::stable_sort(tally.domains.begin(), tally.domains.end(),
                     [](const DomainSummary& a, const DomainSummary& b) { return a.lastVisitTime > b.lastVisitTime; });
    for (const auto& visit : visitTimes) {
      if (places[visit.place].counts) counts.add(visit.local);
    }
    counts.fill(tally);
    return tally;
  });
}

std::vector<DomainSummary> firefoxTopDomains(sql::Database& db, Instant start, Instant end) {
  return firefoxTally(db, start, end).domains;
}

std::vector<PageVisit> firefoxPages(sql::Database& db, const std::string& domain, Instant start, Instant end) {
  return guarded(db, "Firefox", [&] {
    const auto pages = pageUrls(db,
                                "SELECT c.id, c.url, c.title FROM moz_places c\n"
                                "WHERE instr(lower(c.url), ?1) > 0 AND IFNULL(c.hidden, 0) = 0",
                                domain);
    // The (place, date) index answers each page's visits alone.
    auto visitsOf = db.prepare(
        "SELECT v.visit_date FROM moz_historyvisits v\n"
        "WHERE v.place_id = ?1 AND v.visit_date >= ?2 AND v.visit_date <= ?3");
    visitsOf.bind(2, firefoxTime(start)).bind(3, firefoxTime(end));
    std::vector<PageHit> hits;
    for (const auto& [id, page] : pages) {
      visitsOf.bind(1, id);
      while (visitsOf.step()) hits.push_back({&page, visitsOf.columnInt64(0), std::nullopt});
      visitsOf.reset();
    }
    sortNewestFirst(hits);
    std::vector<PageVisit> visits;
    visits.reserve(hits.size());
    for (const auto& hit : hits) {
      PageVisit visit;
      visit.id = "firefox-page-" + std::to_string(hit.time) + "-" + hit.page->hash;
      visit.url = hit.page->url;
      visit.path = hit.page->path;
      visit.title = hit.page->title;
      visit.visitTime = fromFirefoxTime(hit.time);
      visit.browser = BrowserSource::firefox;
      visits.push_back(std::move(visit));
    }
    return visits;
  });
}

}  // namespace kelvra::web_history::readers
