#include "web_history/web_history_archive_store.h"

#include <algorithm>
#include <array>
#include <climits>
#include <map>
#include <unordered_map>

#include "base/paths.h"
#include "web_history/browsing_history_error.h"
#include "web_history/url_rules.h"

namespace kelvra::web_history {
namespace fs = std::filesystem;

namespace {

constexpr const char* kContext = "web_history_visits";

constexpr const char* kUpsertSQL =
    "INSERT INTO web_history_visits\n"
    "    (browser, url, title, domain, visit_time, duration_seconds, first_seen_at, last_seen_at)\n"
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?)\n"
    "ON CONFLICT(browser, visit_time, url) DO UPDATE SET\n"
    "    title = excluded.title,\n"
    "    domain = excluded.domain,\n"
    "    duration_seconds = COALESCE(excluded.duration_seconds, web_history_visits.duration_seconds),\n"
    "    last_seen_at = excluded.last_seen_at";

std::string trimmedText(const std::string& text) {
  const auto begin = text.find_first_not_of(" \t\r\n\v\f");
  if (begin == std::string::npos) return {};
  const auto end = text.find_last_not_of(" \t\r\n\v\f");
  return text.substr(begin, end - begin + 1);
}

std::int64_t clampLimit(std::int64_t limit) { return std::min<std::int64_t>(limit, INT_MAX); }

// Runs one archive statement sequence; SQLite failures become the archive's error.
template <typename Work>
auto guarded(sql::Database& /*db*/, Work&& work) -> decltype(work()) {
  try {
    return work();
  } catch (const sql::SqlError& error) {
    throw BrowsingHistoryError::sqlite(kContext, sqliteMessage(error));
  }
}

BrowsingVisit readVisit(const sql::Statement& row) {
  const auto browserText = row.columnOptionalText(0);
  BrowsingVisit visit;
  visit.browser = browserText ? browserSourceFromRawValue(*browserText).value_or(BrowserSource::all) : BrowserSource::all;
  visit.url = row.columnOptionalText(1).value_or("");
  visit.domain = row.columnOptionalText(3).value_or("");
  const auto title = row.columnOptionalText(2).value_or("");
  visit.title = title.empty() ? visit.domain : title;
  const double seconds = row.columnDouble(4);
  visit.visitTime = timePointFromSeconds(seconds);
  visit.durationSeconds = row.columnOptionalDouble(5);
  visit.id = "archive-" + browserText.value_or("All") + "-" + shortestDoubleText(seconds) + "-" + urlHashText(visit.url);
  return visit;
}

PageVisit readPageVisit(const sql::Statement& row) {
  const auto visit = readVisit(row);
  PageVisit page;
  page.url = visit.url;
  page.visitTime = visit.visitTime;
  page.durationSeconds = visit.durationSeconds;
  page.browser = visit.browser;
  page.path = pathWithQuery(visit.url);
  page.title = visit.title.empty() ? page.path : visit.title;
  page.id = "archive-page-" + std::string(rawValue(visit.browser)) + "-" + shortestDoubleText(row.columnDouble(4)) +
            "-" + urlHashText(visit.url);
  return page;
}

}  // namespace

WebHistoryArchiveStore::WebHistoryArchiveStore() : WebHistoryArchiveStore(Options{}) {}

WebHistoryArchiveStore::WebHistoryArchiveStore(Options options)
    : m_folder(std::move(options.folder)),
      m_prepare(std::move(options.prepare)),
      m_clock(options.clock ? options.clock : &Clock::system()) {
  if (!m_prepare) m_prepare = standardArchivePreparation(options.preferences);
}

fs::path WebHistoryArchiveStore::databasePath() const {
  return (m_folder.empty() ? dataDirectory() : m_folder) / "web-history.db";
}

sql::Database WebHistoryArchiveStore::openDatabase(sql::OpenMode mode) const {
  const auto path = databasePath();
  ensurePrivateDirectory(path.parent_path());  // as the data folder helper does
  m_prepare(path, path.parent_path());  // its own errors pass through unchanged
  try {
    sql::OpenOptions options;
    options.mode = mode;
    options.busyTimeoutMs = 5000;
    return sql::Database::open(path, options);
  } catch (const sql::SqlError& error) {
    const char* message = sqlite3_errstr(error.extendedCode());
    throw BrowsingHistoryError::sqlite(path.string(), message ? message : "Failed to open archive database");
  }
}

void WebHistoryArchiveStore::archive(const std::vector<BrowsingVisit>& visits) const {
  if (visits.empty()) return;
  auto db = openDatabase(sql::OpenMode::ReadWrite);
  guarded(db, [&] {
    sql::Transaction transaction(db);  // BEGIN IMMEDIATE; rolled back unless committed
    auto statement = db.prepare(kUpsertSQL);
    const double now = m_clock->secondsSince1970();
    for (const auto& visit : visits) {
      statement.reset();
      statement.clearBindings();
      statement.bind(1, rawValue(visit.browser))
          .bind(2, visit.url)
          .bind(3, visit.title)
          .bind(4, visit.domain)
          .bind(5, secondsFromTimePoint(visit.visitTime))
          .bind(6, visit.durationSeconds)
          .bind(7, now)
          .bind(8, now);
      statement.run();
    }
    transaction.commit();
  });
}

void WebHistoryArchiveStore::clearArchive() const {
  auto db = openDatabase(sql::OpenMode::ReadWrite);
  guarded(db, [&] {
    db.execute(
        "DELETE FROM web_history_visits;\n"
        "DELETE FROM web_history_daily_counts;\n"
        "DELETE FROM web_history_hourly_counts;\n"
        "DELETE FROM web_history_domain_rollups;");
  });
}

std::vector<BrowserSource> WebHistoryArchiveStore::availableBrowsers() const {
  auto db = openDatabase(sql::OpenMode::ReadOnly);
  return guarded(db, [&] {
    auto statement = db.prepare("SELECT DISTINCT browser FROM web_history_visits ORDER BY browser");
    std::vector<BrowserSource> browsers;
    while (statement.step()) {
      const auto text = statement.columnOptionalText(0);
      if (!text) continue;
      if (auto browser = browserSourceFromRawValue(*text)) browsers.push_back(*browser);
    }
    return browsers;
  });
}

std::vector<BrowsingVisit> WebHistoryArchiveStore::searchVisits(BrowserSource browser, Instant start, Instant end,
                                                                const std::string& search, std::int64_t limit) const {
  if (limit < 1) return {};
  auto db = openDatabase(sql::OpenMode::ReadOnly);
  const auto text = trimmedText(search);
  return guarded(db, [&] {
    std::string query =
        "SELECT browser, url, title, domain, visit_time, duration_seconds\n"
        "FROM web_history_visits\n"
        "WHERE visit_time >= ? AND visit_time <= ?";
    if (browser != BrowserSource::all) query += " AND browser = ?";
    if (!text.empty()) query += " AND (url LIKE ? OR title LIKE ? OR domain LIKE ?)";
    query += " ORDER BY visit_time DESC LIMIT ?";
    auto statement = db.prepare(query);
    int index = 1;
    statement.bind(1, secondsFromTimePoint(start)).bind(2, secondsFromTimePoint(end));
    index = 3;
    if (browser != BrowserSource::all) statement.bind(index++, rawValue(browser));
    if (!text.empty()) {
      const auto pattern = "%" + text + "%";
      for (int i = 0; i < 3; ++i) statement.bind(index++, pattern);
    }
    statement.bind(index, clampLimit(limit));
    std::vector<BrowsingVisit> visits;
    while (statement.step()) visits.push_back(readVisit(statement));
    return visits;
  });
}

std::vector<PageSummary> WebHistoryArchiveStore::pagesForDomain(const std::string& domain, BrowserSource browser,
                                                                Instant start, Instant end, std::int64_t limit) const {
  if (limit < 1) return {};
  auto db = openDatabase(sql::OpenMode::ReadOnly);
  const auto lower = lowercasedASCII(domain);
  const auto twin = lower.rfind("www.", 0) == 0 ? lower.substr(4) : "www." + lower;
  return guarded(db, [&] {
    std::string query =
        "SELECT browser, url, title, domain, visit_time, duration_seconds\n"
        "FROM web_history_visits\n"
        "WHERE visit_time >= ? AND visit_time <= ?\n"
        "  AND (LOWER(domain) = ? OR LOWER(domain) = ?)";
    if (browser != BrowserSource::all) query += " AND browser = ?";
    query += " ORDER BY visit_time DESC";
    auto statement = db.prepare(query);
    statement.bind(1, secondsFromTimePoint(start)).bind(2, secondsFromTimePoint(end)).bind(3, lower).bind(4, twin);
    if (browser != BrowserSource::all) statement.bind(5, rawValue(browser));
    std::vector<std::string> order;
    std::unordered_map<std::string, std::vector<PageVisit>> groups;
    while (statement.step()) {
      auto visit = readPageVisit(statement);
      auto [it, inserted] = groups.try_emplace(visit.path);
      if (inserted) order.push_back(visit.path);
      it->second.push_back(std::move(visit));
    }
    std::vector<PageSummary> pages;
    for (const auto& path : order) pages.push_back(makePageSummary(path, std::move(groups[path])));
    sortPagesByCount(pages);
    if (static_cast<std::size_t>(std::min<std::int64_t>(limit, INT_MAX)) < pages.size())
      pages.resize(static_cast<std::size_t>(limit));
    return pages;
  });
}

std::vector<DomainSummary> WebHistoryArchiveStore::topDomains(BrowserSource browser, Instant start, Instant end,
                                                              std::int64_t limit) const {
  if (limit < 1) return {};
  auto db = openDatabase(sql::OpenMode::ReadOnly);
  return guarded(db, [&] {
    std::string query =
        "SELECT domain,\n"
        "       SUM(visit_count) AS cnt,\n"
        "       SUM(total_duration_seconds) AS total_duration,\n"
        "       MAX(last_visit_time) AS last_visit\n"
        "FROM web_history_domain_rollups\n"
        "WHERE day >= ? AND day <= ? AND domain != ''";
    if (browser != BrowserSource::all) query += " AND browser = ?";
    query += " GROUP BY domain ORDER BY cnt DESC, domain LIMIT ?";
    auto statement = db.prepare(query);
    int index = 1;
    statement.bind(1, localDayKey(start)).bind(2, localDayKey(end));
    index = 3;
    if (browser != BrowserSource::all) statement.bind(index++, rawValue(browser));
    statement.bind(index, clampLimit(limit));
    std::vector<DomainSummary> domains;
    while (statement.step()) {
      const auto domain = statement.columnOptionalText(0);
      if (!domain) continue;
      DomainSummary summary;
      summary.domain = *domain;
      summary.visitCount = statement.columnInt64(1);
      const double total = statement.columnOptionalDouble(2).value_or(0);
      if (total > 0) summary.totalDurationSeconds = total;
      summary.lastVisitTime = timePointFromSeconds(statement.columnOptionalDouble(3).value_or(0));
      domains.push_back(std::move(summary));
    }
    return domains;
  });
}

std::vector<DailyVisitCount> WebHistoryArchiveStore::dailyCounts(BrowserSource browser, Instant start,
                                                                 Instant end) const {
  auto db = openDatabase(sql::OpenMode::ReadOnly);
  return guarded(db, [&] {
    std::string query =
        "SELECT day, SUM(visit_count) AS cnt\n"
        "FROM web_history_daily_counts\n"
        "WHERE day >= ? AND day <= ?";
    if (browser != BrowserSource::all) query += " AND browser = ?";
    query += " GROUP BY day ORDER BY day";
    auto statement = db.prepare(query);
    statement.bind(1, localDayKey(start)).bind(2, localDayKey(end));
    if (browser != BrowserSource::all) statement.bind(3, rawValue(browser));
    std::vector<DailyVisitCount> days;
    while (statement.step()) {
      const auto day = statement.columnOptionalText(0);
      if (!day) continue;
      const auto date = parseLocalDayKey(*day);
      if (!date) continue;
      days.push_back({makeUuid(), *date, statement.columnInt64(1)});
    }
    return days;
  });
}

std::vector<HourlyVisitCount> WebHistoryArchiveStore::hourlyCounts(BrowserSource browser, Instant start,
                                                                   Instant end) const {
  auto db = openDatabase(sql::OpenMode::ReadOnly);
  return guarded(db, [&] {
    std::string query =
        "SELECT hour AS hr, SUM(visit_count) AS cnt\n"
        "FROM web_history_hourly_counts\n"
        "WHERE day >= ? AND day <= ?";
    if (browser != BrowserSource::all) query += " AND browser = ?";
    query += " GROUP BY hr ORDER BY hr";
    auto statement = db.prepare(query);
    statement.bind(1, localDayKey(start)).bind(2, localDayKey(end));
    if (browser != BrowserSource::all) statement.bind(3, rawValue(browser));
    std::array<std::int64_t, 24> counts{};
    while (statement.step()) {
      const int hour = statement.columnInt(0);
      if (hour >= 0 && hour < 24) counts[static_cast<std::size_t>(hour)] += statement.columnInt64(1);
    }
    return fillHours(counts);
  });
}

}  // namespace kelvra::web_history
