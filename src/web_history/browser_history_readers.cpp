#include "web_history/browser_history_readers.h"

#include <algorithm>
#include <climits>
#include <map>
#include <unordered_map>

#include "web_history/browsing_history_error.h"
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

std::vector<DailyVisitCount> dailyRows(sql::Statement& statement) {
  std::vector<DailyVisitCount> days;
  while (statement.step()) {
    const auto date = parseLocalDayKey(textOrEmpty(statement, 0));
    if (!date) continue;
    days.push_back({makeUuid(), *date, statement.columnInt64(1)});
  }
  return days;
}

std::vector<HourlyVisitCount> hourlyRows(sql::Statement& statement) {
  std::vector<HourlyVisitCount> hours;
  while (statement.step()) hours.push_back({statement.columnInt(0), statement.columnInt64(1)});
  return hours;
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

bool matchesPageDomain(const std::string& url, const std::string& domain) {
  const auto host = lowercasedASCII(domainFromURL(url));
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
      const auto url = sanitizedURL(statement.columnOptionalText(0));
      if (!url) continue;
      const double stored = statement.columnDouble(2);
      const auto expansion = textOrEmpty(statement, 3);
      const auto title = textOrEmpty(statement, 1);
      BrowsingVisit visit;
      visit.id = "safari-" + shortestDoubleText(stored) + "-" + urlHashText(*url);
      visit.url = *url;
      visit.domain = expansion.empty() ? domainFromURL(*url) : expansion;
      visit.title = title.empty() ? domainFromURL(*url) : title;
      visit.visitTime = fromSafariTime(stored);
      visit.browser = BrowserSource::safari;
      visits.push_back(std::move(visit));
    }
    return visits;
  });
}

std::vector<DomainSummary> safariTopDomains(sql::Database& db, Instant start, Instant end, std::int64_t limit) {
  return guarded(db, "Safari", [&] {
    auto statement = db.prepare(
        "SELECT\n"
        "    COALESCE(NULLIF(hi.domain_expansion, ''), hi.url) AS domain,\n"
        "    COUNT(*) AS visit_count,\n"
        "    MAX(hv.visit_time) AS last_visit\n"
        "FROM history_visits hv\n"
        "JOIN history_items hi ON hi.id = hv.history_item\n"
        "WHERE hv.visit_time >= ?1 AND hv.visit_time <= ?2\n"
        "  AND hv.load_successful = 1\n"
        "GROUP BY domain\n"
        "ORDER BY visit_count DESC\n"
        "LIMIT ?3");
    statement.bind(1, safariTime(start)).bind(2, safariTime(end)).bind(3, clamp32(limit));
    std::vector<DomainSummary> domains;
    while (statement.step()) {
      auto grouped = textOrEmpty(statement, 0);
      // A URL without a domain expansion stands in for its host.
      if (grouped.rfind("http", 0) == 0) grouped = domainFromURL(grouped);
      domains.push_back({grouped, statement.columnInt64(1), std::nullopt, fromSafariTime(statement.columnDouble(2))});
    }
    return domains;
  });
}

std::vector<DailyVisitCount> safariDailyCounts(sql::Database& db, Instant start, Instant end) {
  return guarded(db, "Safari", [&] {
    auto statement = db.prepare(
        "SELECT DATE(hv.visit_time + 978307200.0, 'unixepoch', 'localtime') AS day,\n"
        "       COUNT(*) AS cnt\n"
        "FROM history_visits hv\n"
        "WHERE hv.visit_time >= ?1 AND hv.visit_time <= ?2\n"
        "  AND hv.load_successful = 1\n"
        "GROUP BY day\n"
        "ORDER BY day");
    statement.bind(1, safariTime(start)).bind(2, safariTime(end));
    return dailyRows(statement);
  });
}

std::vector<HourlyVisitCount> safariHourlyCounts(sql::Database& db, Instant start, Instant end) {
  return guarded(db, "Safari", [&] {
    auto statement = db.prepare(
        "SELECT CAST(STRFTIME('%H', hv.visit_time + 978307200.0, 'unixepoch', 'localtime') AS INTEGER) AS hr,\n"
        "       COUNT(*) AS cnt\n"
        "FROM history_visits hv\n"
        "WHERE hv.visit_time >= ?1 AND hv.visit_time <= ?2\n"
        "  AND hv.load_successful = 1\n"
        "GROUP BY hr\n"
        "ORDER BY hr");
    statement.bind(1, safariTime(start)).bind(2, safariTime(end));
    return hourlyRows(statement);
  });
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
      const auto url = textOrEmpty(statement, 0);
      if (!matchesPageDomain(url, domain)) continue;
      const double stored = statement.columnDouble(2);
      const auto title = textOrEmpty(statement, 1);
      PageVisit visit;
      visit.id = "safari-page-" + shortestDoubleText(stored) + "-" + urlHashText(url);
      visit.url = url;
      visit.path = pathFromURL(url);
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
      const auto url = sanitizedURL(statement.columnOptionalText(0));
      if (!url) continue;
      const auto stored = statement.columnInt64(2);
      const auto title = textOrEmpty(statement, 1);
      BrowsingVisit visit;
      visit.id = prefix + std::to_string(stored) + "-" + urlHashText(*url);
      visit.url = *url;
      visit.domain = domainFromURL(*url);
      visit.title = title.empty() ? visit.domain : title;
      visit.visitTime = fromChromiumTime(stored);
      visit.durationSeconds = chromiumDuration(statement, 3);
      visit.browser = browser;
      visits.push_back(std::move(visit));
    }
    return visits;
  });
}

std::vector<DomainSummary> chromiumTopDomains(sql::Database& db, BrowserSource browser, Instant start, Instant end,
                                              std::int64_t limit) {
  const std::string name(rawValue(browser));
  return guarded(db, name.c_str(), [&] {
    // Counted per URL in SQL, then folded per domain: a year of history has
    // far fewer URLs than visits, and each URL's text is parsed once.
    auto statement = db.prepare(
        "SELECT u.url, g.visit_count, g.last_visit, g.duration\n"
        "FROM (SELECT v.url AS url_id, COUNT(*) AS visit_count, MAX(v.visit_time) AS last_visit,\n"
        "             SUM(v.visit_duration) AS duration\n"
        "      FROM visits v\n"
        "      WHERE v.visit_time >= ?1 AND v.visit_time <= ?2\n"
        "      GROUP BY v.url) g\n"
        "JOIN urls u ON u.id = g.url_id\n"
        "ORDER BY g.url_id");
    statement.bind(1, chromiumTime(start)).bind(2, chromiumTime(end));
    std::unordered_map<std::string, DomainSummary> table;
    std::unordered_map<std::string, double> durations;
    while (statement.step()) {
      const auto domain = domainFromURL(textOrEmpty(statement, 0));
      if (domain.empty()) continue;
      const auto count = statement.columnInt64(1);
      const auto instant = fromChromiumTime(statement.columnInt64(2));
      const double duration = static_cast<double>(statement.columnOptionalInt64(3).value_or(0)) / 1000000.0;
      auto [it, inserted] = table.try_emplace(domain, DomainSummary{domain, count, std::nullopt, instant});
      if (!inserted) {
        it->second.visitCount += count;
        if (instant > it->second.lastVisitTime) it->second.lastVisitTime = instant;
      }
      durations[domain] += duration;
    }
    for (auto& [domain, summary] : table) {
      if (durations[domain] > 0) summary.totalDurationSeconds = durations[domain];
    }
    return summariesByCount(std::move(table), limit);
  });
}

std::vector<DailyVisitCount> chromiumDailyCounts(sql::Database& db, BrowserSource browser, Instant start, Instant end) {
  const std::string name(rawValue(browser));
  return guarded(db, name.c_str(), [&] {
    auto statement = db.prepare(
        "SELECT DATE(v.visit_time / 1000000 - 11644473600, 'unixepoch', 'localtime') AS day,\n"
        "       COUNT(*) AS cnt\n"
        "FROM visits v\n"
        "WHERE v.visit_time >= ?1 AND v.visit_time <= ?2\n"
        "GROUP BY day\n"
        "ORDER BY day");
    statement.bind(1, chromiumTime(start)).bind(2, chromiumTime(end));
    return dailyRows(statement);
  });
}

std::vector<HourlyVisitCount> chromiumHourlyCounts(sql::Database& db, BrowserSource browser, Instant start,
                                                   Instant end) {
  const std::string name(rawValue(browser));
  return guarded(db, name.c_str(), [&] {
    auto statement = db.prepare(
        "SELECT CAST(STRFTIME('%H', v.visit_time / 1000000 - 11644473600, 'unixepoch', 'localtime') AS INTEGER) AS hr,\n"
        "       COUNT(*) AS cnt\n"
        "FROM visits v\n"
        "WHERE v.visit_time >= ?1 AND v.visit_time <= ?2\n"
        "GROUP BY hr\n"
        "ORDER BY hr");
    statement.bind(1, chromiumTime(start)).bind(2, chromiumTime(end));
    return hourlyRows(statement);
  });
}

std::vector<PageVisit> chromiumPageVisits(sql::Database& db, BrowserSource browser, const std::string& domain,
                                          Instant start, Instant end) {
  const std::string name(rawValue(browser));
  return guarded(db, name.c_str(), [&] {
    // Only URLs holding the domain's text can match it (its host is part of
    // the URL as written); the exact test below decides.
    auto statement = db.prepare(
        "SELECT u.url, u.title, v.visit_time, v.visit_duration\n"
        "FROM visits v\n"
        "JOIN urls u ON u.id = v.url\n"
        "WHERE v.visit_time >= ?1 AND v.visit_time <= ?2\n"
        "  AND v.url IN (SELECT c.id FROM urls c WHERE instr(lower(c.url), ?3) > 0)\n"
        "ORDER BY v.visit_time DESC");
    statement.bind(1, chromiumTime(start)).bind(2, chromiumTime(end)).bind(3, lowercasedASCII(domain));
    const std::string prefix = lowercasedASCII(name) + "-page-";
    std::vector<PageVisit> visits;
    while (statement.step()) {
      const auto url = textOrEmpty(statement, 0);
      if (!matchesPageDomain(url, domain)) continue;
      const auto stored = statement.columnInt64(2);
      const auto title = textOrEmpty(statement, 1);
      PageVisit visit;
      visit.id = prefix + std::to_string(stored) + "-" + urlHashText(url);
      visit.url = url;
      visit.path = pathFromURL(url);
      visit.title = title.empty() ? visit.path : title;
      visit.visitTime = fromChromiumTime(stored);
      visit.durationSeconds = chromiumDuration(statement, 3);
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
      const auto url = sanitizedURL(statement.columnOptionalText(0));
      if (!url) continue;
      const auto stored = statement.columnInt64(2);
      const auto title = textOrEmpty(statement, 1);
      BrowsingVisit visit;
      visit.id = "firefox-" + std::to_string(stored) + "-" + urlHashText(*url);
      visit.url = *url;
      visit.domain = domainFromURL(*url);
      visit.title = title.empty() ? visit.domain : title;
      visit.visitTime = fromFirefoxTime(stored);
      visit.browser = BrowserSource::firefox;
      visits.push_back(std::move(visit));
    }
    return visits;
  });
}

std::vector<DomainSummary> firefoxTopDomains(sql::Database& db, Instant start, Instant end) {
  return guarded(db, "Firefox", [&] {
    // Counted per place in SQL, then folded per domain (see chromiumTopDomains).
    // The unary plus keeps the planner off the date index: the (place, date)
    // index then answers the grouping in order, with no sort and no table reads.
    auto statement = db.prepare(
        "SELECT p.url, g.visit_count, g.last_visit\n"
        "FROM (SELECT v.place_id AS place_id, COUNT(*) AS visit_count, MAX(v.visit_date) AS last_visit\n"
        "      FROM moz_historyvisits v\n"
        "      WHERE +v.visit_date >= ?1 AND +v.visit_date <= ?2\n"
        "      GROUP BY v.place_id) g\n"
        "JOIN moz_places p ON p.id = g.place_id\n"
        "WHERE IFNULL(p.hidden, 0) = 0\n"
        "ORDER BY g.place_id");
    statement.bind(1, firefoxTime(start)).bind(2, firefoxTime(end));
    std::vector<DomainSummary> domains;
    std::unordered_map<std::string, std::size_t> index;
    while (statement.step()) {
      const auto url = sanitizedURL(statement.columnOptionalText(0));
      if (!url) continue;
      const auto domain = domainFromURL(*url);
      if (domain.empty()) continue;
      const auto count = statement.columnInt64(1);
      const auto instant = fromFirefoxTime(statement.columnInt64(2));
      auto [it, inserted] = index.try_emplace(domain, domains.size());
      if (inserted) {
        domains.push_back({domain, count, std::nullopt, instant});
      } else {
        auto& summary = domains[it->second];
        summary.visitCount += count;
        if (instant > summary.lastVisitTime) summary.lastVisitTime = instant;
      }
    }
    // Newest first, as a scan of the visits from the newest would meet them.
    std::stable_sort(domains.begin(), domains.end(),
                     [](const DomainSummary& a, const DomainSummary& b) { return a.lastVisitTime > b.lastVisitTime; });
    return domains;
  });
}

std::vector<DailyVisitCount> firefoxDailyCounts(sql::Database& db, Instant start, Instant end) {
  return guarded(db, "Firefox", [&] {
    auto statement = db.prepare(
        "SELECT DATE(v.visit_date / 1000000, 'unixepoch', 'localtime') AS day,\n"
        "       COUNT(*) AS cnt\n"
        "FROM moz_historyvisits v\n"
        "WHERE v.visit_date >= ?1 AND v.visit_date <= ?2\n"
        "  AND v.place_id IN (SELECT p.id FROM moz_places p WHERE IFNULL(p.hidden, 0) = 0)\n"
        "GROUP BY day\n"
        "ORDER BY day");
    statement.bind(1, firefoxTime(start)).bind(2, firefoxTime(end));
    return dailyRows(statement);
  });
}

std::vector<std::pair<int, std::int64_t>> firefoxHourlyCounts(sql::Database& db, Instant start, Instant end) {
  return guarded(db, "Firefox", [&] {
    auto statement = db.prepare(
        "SELECT CAST(STRFTIME('%H', v.visit_date / 1000000, 'unixepoch', 'localtime') AS INTEGER) AS hr,\n"
        "       COUNT(*) AS cnt\n"
        "FROM moz_historyvisits v\n"
        "WHERE v.visit_date >= ?1 AND v.visit_date <= ?2\n"
        "  AND v.place_id IN (SELECT p.id FROM moz_places p WHERE IFNULL(p.hidden, 0) = 0)\n"
        "GROUP BY hr\n"
        "ORDER BY hr");
    statement.bind(1, firefoxTime(start)).bind(2, firefoxTime(end));
    std::vector<std::pair<int, std::int64_t>> hours;
    while (statement.step()) hours.emplace_back(statement.columnInt(0), statement.columnInt64(1));
    return hours;
  });
}

std::vector<PageVisit> firefoxPages(sql::Database& db, const std::string& domain, Instant start, Instant end) {
  return guarded(db, "Firefox", [&] {
    // As chromiumPageVisits: a cheap superset first, the exact test below.
    auto statement = db.prepare(
        "SELECT p.url, p.title, v.visit_date\n"
        "FROM moz_historyvisits v\n"
        "JOIN moz_places p ON p.id = v.place_id\n"
        "WHERE v.visit_date >= ?1 AND v.visit_date <= ?2\n"
        "  AND IFNULL(p.hidden, 0) = 0\n"
        "  AND v.place_id IN (SELECT c.id FROM moz_places c WHERE instr(lower(c.url), ?3) > 0)\n"
        "ORDER BY v.visit_date DESC");
    statement.bind(1, firefoxTime(start)).bind(2, firefoxTime(end)).bind(3, lowercasedASCII(domain));
    std::vector<PageVisit> visits;
    while (statement.step()) {
      const auto url = sanitizedURL(statement.columnOptionalText(0));
      if (!url) continue;
      if (!matchesPageDomain(*url, domain)) continue;
      const auto stored = statement.columnInt64(2);
      const auto title = textOrEmpty(statement, 1);
      PageVisit visit;
      visit.id = "firefox-page-" + std::to_string(stored) + "-" + urlHashText(*url);
      visit.url = *url;
      visit.path = pathFromURL(*url);
      visit.title = title.empty() ? visit.path : title;
      visit.visitTime = fromFirefoxTime(stored);
      visit.browser = BrowserSource::firefox;
      visits.push_back(std::move(visit));
    }
    return visits;
  });
}

}  // namespace kelvra::web_history::readers
