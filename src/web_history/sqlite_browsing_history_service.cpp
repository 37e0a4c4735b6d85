#include "web_history/sqlite_browsing_history_service.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <future>
#include <iterator>
#include <map>
#include <thread>
#include <unordered_map>

#include "base/data_access.h"
#include "base/log.h"
#include "base/perf_trace.h"
#include "web_history/browser_history_readers.h"
#include "web_history/browsing_history_error.h"

namespace kelvra::web_history {
namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kPerBrowserDomainLimit = 500;
constexpr std::int64_t kMaxSyncLimit = 50000;

template <typename T>
void keepFirst(std::vector<T>& items, std::int64_t limit) {
  if (limit < 0) limit = 0;
  if (static_cast<std::uint64_t>(limit) < items.size()) items.resize(static_cast<std::size_t>(limit));
}

// A domain table that remembers the order domains arrived in.
class DomainTable {
 public:
  void fold(const DomainSummary& summary) {
    auto [it, inserted] = m_index.try_emplace(summary.domain, m_domains.size());
    if (inserted) {
      m_domains.push_back(summary);
    } else {
      mergeDomainSummary(m_domains[it->second], summary);
    }
  }
  std::vector<DomainSummary> sorted(std::int64_t limit) {
    auto domains = m_domains;
    sortDomainsByCount(domains);
    keepFirst(domains, limit);
    return domains;
  }

 private:
  std::vector<DomainSummary> m_domains;
  std::unordered_map<std::string, std::size_t> m_index;
};

// Sums per day key and turns the keys back into local midnights.
class DayTable {
 public:
  void add(const DailyVisitCount& day) { m_counts[localDayKey(day.date)] += day.visitCount; }
  std::vector<DailyVisitCount> sorted() const {
    std::vector<DailyVisitCount> days;
    for (const auto& [key, count] : m_counts) {
      if (auto date = parseLocalDayKey(key)) days.push_back({makeUuid(), *date, count});
    }
    std::stable_sort(days.begin(), days.end(),
                     [](const DailyVisitCount& a, const DailyVisitCount& b) { return a.date < b.date; });
    return days;
  }

 private:
  std::map<std::string, std::int64_t> m_counts;
};

class PageTable {
 public:
  void add(PageVisit visit) {
    auto [it, inserted] = m_groups.try_emplace(visit.path);
    if (inserted) m_order.push_back(visit.path);
    it->second.push_back(std::move(visit));
  }
  std::vector<PageSummary> sorted(std::int64_t limit) {
    std::vector<PageSummary> pages;
    for (const auto& path : m_order) pages.push_back(makePageSummary(path, std::move(m_groups[path])));
    sortPagesByCount(pages);
    keepFirst(pages, limit);
    return pages;
  }

 private:
  std::vector<std::string> m_order;
  std::unordered_map<std::string, std::vector<PageVisit>> m_groups;
};

std::int64_t wholeHoursSince1970(Instant instant) {
  return static_cast<std::int64_t>(secondsFromTimePoint(instant) / 3600.0);
}

}  // namespace

SQLiteBrowsingHistoryService::SQLiteBrowsingHistoryService() : SQLiteBrowsingHistoryService(Dependencies{}) {}

SQLiteBrowsingHistoryService::SQLiteBrowsingHistoryService(Dependencies dependencies)
    : m_deps(std::make_shared<const Dependencies>(std::move(dependencies))) {}

BrowserHistoryDatabaseCache& SQLiteBrowsingHistoryService::cache() const {
  return m_deps->cache ? *m_deps->cache : BrowserHistoryDatabaseCache::shared();
}

const WebHistoryArchiveStore& SQLiteBrowsingHistoryService::archive() const {
  if (m_deps->archive) return *m_deps->archive;
  static const WebHistoryArchiveStore standard;
  return standard;
}

WebHistoryArchiveSyncCoordinator& SQLiteBrowsingHistoryService::coordinator() const {
  return m_deps->coordinator ? *m_deps->coordinator : WebHistoryArchiveSyncCoordinator::shared();
}

const Clock& SQLiteBrowsingHistoryService::clock() const { return m_deps->clock ? *m_deps->clock : Clock::system(); }

void SQLiteBrowsingHistoryService::invalidateCachedDatabases() { BrowserHistoryDatabaseCache::shared().invalidate(); }

// ---- Sources --------------------------------------------------------------

std::vector<BrowserSource> SQLiteBrowsingHistoryService::installedBrowsers() const {
  return m_deps->locations.installedBrowsers();
}

std::vector<BrowserSource> SQLiteBrowsingHistoryService::readableSources(BrowserSource browser) const {
  if (browser != BrowserSource::all) {
    if (m_deps->settings.isEnabled(browser)) return {browser};
    return {};
  }
  std::vector<BrowserSource> sources;
  for (auto installed : installedBrowsers()) {
    if (m_deps->settings.isEnabled(installed)) sources.push_back(installed);
  }
  return sources;
}

std::vector<BrowserSource> SQLiteBrowsingHistoryService::archiveSources(BrowserSource browser) const {
  if (browser != BrowserSource::all) {
    if (m_deps->settings.isEnabled(browser)) return {browser};
    return {};
  }
  std::vector<BrowserSource> sources;
  for (auto concrete : kConcreteBrowsers) {
    if (m_deps->settings.isEnabled(concrete)) sources.push_back(concrete);
  }
  return sources;
}

CachedDatabaseHandle SQLiteBrowsingHistoryService::openHistory(BrowserSource browser) const {
  const auto file = m_deps->locations.historyFile(browser);
  if (!file) throw BrowsingHistoryError::databaseNotFound(std::string(rawValue(browser)));
  return cache().open(browser, *file);
}

std::vector<CachedDatabaseHandle> SQLiteBrowsingHistoryService::openDatabases(BrowserSource browser) const {
  if (browser == BrowserSource::firefox) {
    const auto profiles = m_deps->locations.firefoxProfileDatabases();
    if (profiles.empty()) throw BrowsingHistoryError::databaseNotFound("Firefox");
    std::vector<CachedDatabaseHandle> handles;
    for (const auto& profile : profiles) handles.push_back(cache().open(BrowserSource::firefox, profile));
    return handles;
  }
  return {openHistory(browser)};
}

// ---- Per-browser reads ----------------------------------------------------

std::vector<BrowsingVisit> SQLiteBrowsingHistoryService::queryVisits(BrowserSource browser, Instant start, Instant end,
                                                                     const std::string& search,
                                                                     std::int64_t limit) const {
  if (browser == BrowserSource::all) return {};
  if (browser == BrowserSource::firefox) {
    std::vector<BrowsingVisit> visits;
    for (auto& handle : openDatabases(browser)) {
      auto lock = handle->lock();
      auto profile = readers::firefoxVisits(handle->db(), start, end, search, limit);
      visits.insert(visits.end(), std::make_move_iterator(profile.begin()), std::make_move_iterator(profile.end()));
    }
    sortVisitsNewestFirst(visits);
    keepFirst(visits, limit);
    return visits;
  }
  auto handle = openHistory(browser);
  auto lock = handle->lock();
  if (browser == BrowserSource::safari) return readers::safariVisits(handle->db(), start, end, search, limit);
  return readers::chromiumVisits(handle->db(), browser, start, end, search, limit);
}

std::vector<DomainSummary> SQLiteBrowsingHistoryService::queryTopDomains(BrowserSource browser, Instant start,
                                                                         Instant end, std::int64_t limit) const {
  if (browser == BrowserSource::all) return {};
  if (browser == BrowserSource::firefox) {
    DomainTable table;
    for (auto& handle : openDatabases(browser)) {
      auto lock = handle->lock();
      for (const auto& summary : readers::firefoxTopDomains(handle->db(), start, end)) table.fold(summary);
    }
    return table.sorted(limit);
  }
  auto handle = openHistory(browser);
  auto lock = handle->lock();
  if (browser == BrowserSource::safari) return readers::safariTopDomains(handle->db(), start, end, limit);
  return readers::chromiumTopDomains(handle->db(), browser, start, end, limit);
}

BrowsingHistoryComposite SQLiteBrowsingHistoryService::queryComposite(BrowserSource browser, Instant start,
                                                                      Instant end, const std::string& search,
                                                                      std::int64_t visitLimit,
                                                                      std::int64_t domainLimit) const {
  BrowsingHistoryComposite composite;
  if (browser == BrowserSource::all) return composite;
  if (visitLimit >= 1) composite.visits = queryVisits(browser, start, end, search, visitLimit);
  domainLimit = std::max<std::int64_t>(domainLimit, 0);
  if (browser == BrowserSource::firefox) {
    DomainTable domains;
    DayTable days;
    std::array<std::int64_t, 24> hours{};
    for (auto& handle : openDatabases(browser)) {
      auto lock = handle->lock();
      const auto tally = readers::firefoxTally(handle->db(), start, end);
      for (const auto& summary : tally.domains) domains.fold(summary);
      for (const auto& day : tally.days) days.add(day);
      for (const auto& hour : tally.hours) hours[static_cast<std::size_t>(hour.hour)] += hour.visitCount;
    }
    composite.topDomains = domains.sorted(domainLimit);
    composite.dailyCounts = days.sorted();
    for (int hour = 0; hour < 24; ++hour) {
      if (const auto count = hours[static_cast<std::size_t>(hour)]; count > 0) composite.hourlyCounts.push_back({hour, count});
    }
    return composite;
  }
  auto handle = openHistory(browser);
  auto lock = handle->lock();
  auto tally = browser == BrowserSource::safari
                   ? readers::safariTally(handle->db(), start, end, domainLimit)
                   : readers::chromiumTally(handle->db(), browser, start, end, domainLimit);
  composite.topDomains = std::move(tally.domains);
  composite.dailyCounts = std::move(tally.days);
  composite.hourlyCounts = std::move(tally.hours);
  return composite;
}

std::vector<PageVisit> SQLiteBrowsingHistoryService::queryPageVisits(BrowserSource browser, const std::string& domain,
                                                                     Instant start, Instant end) const {
  if (browser == BrowserSource::all) return {};
  if (browser == BrowserSource::firefox) {
    std::vector<PageVisit> visits;
    for (auto& handle : openDatabases(browser)) {
      auto lock = handle->lock();
      auto profile = readers::firefoxPages(handle->db(), domain, start, end);
      visits.insert(visits.end(), std::make_move_iterator(profile.begin()), std::make_move_iterator(profile.end()));
    }
    std::stable_sort(visits.begin(), visits.end(),
                     [](const PageVisit& a, const PageVisit& b) { return a.visitTime > b.visitTime; });
    return visits;
  }
  auto handle = openHistory(browser);
  auto lock = handle->lock();
  if (browser == BrowserSource::safari) return readers::safariPageVisits(handle->db(), domain, start, end);
  return readers::chromiumPageVisits(handle->db(), browser, domain, start, end);
}

// ---- Interface ------------------------------------------------------------

std::vector<BrowserSource> SQLiteBrowsingHistoryService::availableBrowsers() {
  KELVRA_CHECK_DATA_SCOPE("BrowsingHistory.availableBrowsers");
  auto browsers = installedBrowsers();
  if (m_deps->settings.persistenceEnabled()) {
    try {
      for (auto archived : archive().availableBrowsers()) {
        if (archived == BrowserSource::all) continue;
        if (std::find(browsers.begin(), browsers.end(), archived) == browsers.end()) browsers.push_back(archived);
      }
    } catch (...) {
      // An unreadable archive adds nothing; the installed browsers stand.
    }
  }
  if (browsers.size() >= 2) browsers.insert(browsers.begin(), BrowserSource::all);
  return browsers;
}

std::vector<BrowsingVisit> SQLiteBrowsingHistoryService::fetchVisits(BrowserSource browser, Instant start, Instant end,
                                                                     const std::optional<std::string>& search,
                                                                     std::int64_t limit) {
  KELVRA_CHECK_DATA_SCOPE("BrowsingHistory.fetchVisits");
  const bool persistent = m_deps->settings.persistenceEnabled();
  if (persistent) syncArchiveForReading(browser, start, end);
  if (limit < 0) return {};
  std::vector<BrowsingVisit> visits;
  if (persistent) {
    for (auto source : archiveSources(browser)) {
      auto part = archive().searchVisits(source, start, end, search.value_or(""), limit);
      visits.insert(visits.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
    }
  } else {
    for (auto source : readableSources(browser)) {
      auto part = queryVisits(source, start, end, search.value_or(""), limit);
      visits.insert(visits.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
    }
  }
  sortVisitsNewestFirst(visits);
  keepFirst(visits, limit);
  return visits;
}

std::vector<DomainSummary> SQLiteBrowsingHistoryService::fetchTopDomains(BrowserSource browser, Instant start,
                                                                         Instant end, std::int64_t limit) {
  KELVRA_CHECK_DATA_SCOPE("BrowsingHistory.fetchTopDomains");
  if (m_deps->settings.persistenceEnabled()) {
    syncArchiveForReading(browser, start, end);
    if (limit < 0) return {};
    return archivedTopDomains(browser, start, end, limit);
  }
  if (limit < 0) return {};
  DomainTable table;
  for (auto source : readableSources(browser)) {
    for (const auto& summary : queryTopDomains(source, start, end, kPerBrowserDomainLimit)) table.fold(summary);
  }
  return table.sorted(limit);
}

BrowsingHistoryComposite SQLiteBrowsingHistoryService::fetchCompositeHistory(BrowserSource browser, Instant start,
                                                                             Instant end,
                                                                             const std::optional<std::string>& search,
                                                                             std::int64_t visitLimit,
                                                                             std::int64_t topDomainLimit) {
  KELVRA_CHECK_DATA_SCOPE("BrowsingHistory.fetchCompositeHistory");
  BrowsingHistoryComposite composite;
  if (m_deps->settings.persistenceEnabled()) {
    syncArchiveForReading(browser, start, end);
    composite.topDomains = archivedTopDomains(browser, start, end, std::max<std::int64_t>(topDomainLimit, 0));
    composite.dailyCounts = archivedDailyCounts(browser, start, end);
    composite.hourlyCounts = archivedHourlyCounts(browser, start, end);
    if (visitLimit >= 1) {
      for (auto source : archiveSources(browser)) {
        auto part = archive().searchVisits(source, start, end, search.value_or(""), visitLimit);
        composite.visits.insert(composite.visits.end(), std::make_move_iterator(part.begin()),
                               std::make_move_iterator(part.end()));
      }
      sortVisitsNewestFirst(composite.visits);
      keepFirst(composite.visits, visitLimit);
    }
    return composite;
  }
  // Each browser's history is a file of its own: they are read side by side
  // and folded in the fixed order, as one after the other would.
  const auto sources = readableSources(browser);
  const auto scope = DataAccessContext::current();
  const std::string text = search.value_or("");
  auto read = [&](BrowserSource source) {
    return DataAccessContext::withOptionalScope(scope, [&] {
      return queryComposite(source, start, end, text, visitLimit, kPerBrowserDomainLimit);
    });
  };
  std::vector<std::future<BrowsingHistoryComposite>> others;
  for (std::size_t index = 1; index < sources.size(); ++index) {
    others.push_back(std::async(std::launch::async, read, sources[index]));
  }
  std::vector<BrowsingHistoryComposite> parts;
  if (!sources.empty()) parts.push_back(read(sources.front()));
  // In order, so the first failing browser's error is the one thrown; the
  // futures left wait for their reads before the error leaves.
  for (auto& other : others) parts.push_back(other.get());

  DomainTable domains;
  DayTable days;
  std::array<std::int64_t, 24> hours{};
  for (auto& part : parts) {
    composite.visits.insert(composite.visits.end(), std::make_move_iterator(part.visits.begin()),
                           std::make_move_iterator(part.visits.end()));
    for (const auto& summary : part.topDomains) domains.fold(summary);
    for (const auto& day : part.dailyCounts) days.add(day);
    for (const auto& hour : part.hourlyCounts) {
      if (hour.hour >= 0 && hour.hour < 24) hours[static_cast<std::size_t>(hour.hour)] += hour.visitCount;
    }
  }
  sortVisitsNewestFirst(composite.visits);
  if (visitLimit < 1) {
    composite.visits.clear();
  } else {
    keepFirst(composite.visits, visitLimit);
  }
  composite.topDomains = domains.sorted(std::max<std::int64_t>(topDomainLimit, 0));
  composite.dailyCounts = days.sorted();
  composite.hourlyCounts = fillHours(hours);
  return composite;
}

std::vector<PageSummary> SQLiteBrowsingHistoryService::fetchPagesForDomain(const std::string& domain,
                                                                           BrowserSource browser, Instant start,
                                                                           Instant end, std::int64_t limit) {
  KELVRA_CHECK_DATA_SCOPE("BrowsingHistory.fetchPagesForDomain");
  if (m_deps->settings.persistenceEnabled()) {
    syncArchiveForReading(browser, start, end);
    if (limit < 0) return {};
    return archivedPages(domain, browser, start, end, limit);
  }
  if (limit < 0) return {};
  PageTable pages;
  for (auto source : readableSources(browser)) {
    for (auto& visit : queryPageVisits(source, domain, start, end)) pages.add(std::move(visit));
  }
  return pages.sorted(limit);
}

// ---- Archived aggregation -------------------------------------------------

std::vector<DomainSummary> SQLiteBrowsingHistoryService::archivedTopDomains(BrowserSource browser, Instant start,
                                                                            Instant end, std::int64_t limit) const {
  DomainTable table;
  for (auto source : archiveSources(browser)) {
    for (const auto& summary : archive().topDomains(source, start, end, kPerBrowserDomainLimit)) table.fold(summary);
  }
  return table.sorted(limit);
}

std::vector<DailyVisitCount> SQLiteBrowsingHistoryService::archivedDailyCounts(BrowserSource browser, Instant start,
                                                                               Instant end) const {
  DayTable table;
  for (auto source : archiveSources(browser)) {
    for (const auto& day : archive().dailyCounts(source, start, end)) table.add(day);
  }
  return table.sorted();
}

std::vector<HourlyVisitCount> SQLiteBrowsingHistoryService::archivedHourlyCounts(BrowserSource browser, Instant start,
                                                                                 Instant end) const {
  std::array<std::int64_t, 24> hours{};
  for (auto source : archiveSources(browser)) {
    for (const auto& hour : archive().hourlyCounts(source, start, end)) {
      if (hour.hour >= 0 && hour.hour < 24) hours[static_cast<std::size_t>(hour.hour)] += hour.visitCount;
    }
  }
  return fillHours(hours);
}

std::vector<PageSummary> SQLiteBrowsingHistoryService::archivedPages(const std::string& domain, BrowserSource browser,
                                                                     Instant start, Instant end,
                                                                     std::int64_t limit) const {
  PageTable table;
  for (auto source : archiveSources(browser)) {
    for (auto& page : archive().pagesForDomain(domain, source, start, end, kPerBrowserDomainLimit)) {
      for (auto& visit : page.visits) table.add(std::move(visit));
    }
  }
  return table.sorted(limit);
}

// ---- Archive synchronisation ----------------------------------------------

std::string SQLiteBrowsingHistoryService::syncKey(BrowserSource browser, Instant start, Instant end,
                                                  std::int64_t limit) {
  return std::string(rawValue(browser)) + "|" + std::to_string(wholeHoursSince1970(start)) + "|" +
         std::to_string(wholeHoursSince1970(end)) + "|limit=" + std::to_string(limit);
}

void SQLiteBrowsingHistoryService::syncArchive(BrowserSource browser, Instant start, Instant end, std::int64_t limit,
                                               bool force) const {
  const auto sources = readableSources(browser);
  if (sources.empty()) return;
  const std::int64_t used = force ? kMaxSyncLimit : std::clamp<std::int64_t>(limit, 1, kMaxSyncLimit);
  std::exception_ptr firstError;
  for (auto source : sources) {
    try {
      coordinator().run(syncKey(source, start, end, used),
                        [this, source, start, end, used] { archiveVisits(source, start, end, used); });
    } catch (...) {
      if (!firstError) firstError = std::current_exception();
    }
  }
  if (firstError) std::rethrow_exception(firstError);
}

void SQLiteBrowsingHistoryService::archiveVisits(BrowserSource browser, Instant start, Instant end,
                                                 std::int64_t limit) const {
  const std::string name(rawValue(browser));
  const double traceStart = PerfTrace::begin("WebHistoryArchiveSync", "browser=" + name + " limit=" + std::to_string(limit));
  const auto visits = queryVisits(browser, start, end, "", limit);
  archive().archive(visits);
  PerfTrace::end("WebHistoryArchiveSync", traceStart, "browser=" + name + " visits=" + std::to_string(visits.size()));
}

void SQLiteBrowsingHistoryService::scheduleBackgroundArchiveSync(BrowserSource browser, Instant start,
                                                                 Instant end) const {
  if (!m_deps->scheduleBackgroundJob) return;
  SQLiteBrowsingHistoryService service(*this);
  m_deps->scheduleBackgroundJob([service, browser, start, end] {
    service.syncArchiveLogged(browser, start, end, "background");
  });
}

void SQLiteBrowsingHistoryService::syncArchiveLogged(BrowserSource browser, Instant start,
                                                     Instant end, const char* when) const {
  try {
    syncArchive(browser, start, end, 500, false);
  } catch (const std::exception& error) {
    PerfTrace::log(std::string("WebHistoryArchiveSync ") + when + " failed: " + error.what());
  } catch (...) {
    PerfTrace::log(std::string("WebHistoryArchiveSync ") + when + " failed: unknown error");
  }
}

void SQLiteBrowsingHistoryService::syncArchiveForReading(BrowserSource browser, Instant start,
                                                         Instant end) const {
  const Instant lastInterval =
      clock().now() - std::chrono::seconds(m_deps->settings.refreshIntervalSeconds());
  if (end < lastInterval) {
    scheduleBackgroundArchiveSync(browser, start, end);
    return;
  }
  // On failure the archive answers with what it holds.
  syncArchiveLogged(browser, start, end, "before reading");
}

void SQLiteBrowsingHistoryService::archiveRecentSnapshot(int days) const {
  if (!m_deps->settings.persistenceEnabled()) return;
  const auto end = clock().now();
  // The same clock time `days` calendar days earlier, in local time.
  const auto wholeSeconds = std::chrono::floor<std::chrono::seconds>(end);
  std::time_t seconds = std::chrono::system_clock::to_time_t(wholeSeconds);
  std::tm local{};
  localtime_r(&seconds, &local);
  local.tm_mday -= days;
  local.tm_isdst = -1;
  const std::time_t earlier = std::mktime(&local);
  const Instant start = earlier == static_cast<std::time_t>(-1)
                            ? end - std::chrono::seconds(static_cast<std::int64_t>(days) * 86400)
                            : std::chrono::system_clock::from_time_t(earlier) + (end - wholeSeconds);
  try {
    syncArchive(BrowserSource::all, start, end, 0, true);
  } catch (const std::exception& error) {
    logLine("WebHistoryArchive", std::string("recent snapshot failed: ") + error.what(), LogLevel::Warning);
  } catch (...) {
    logLine("WebHistoryArchive", "recent snapshot failed: unknown error", LogLevel::Warning);
  }
}

void SQLiteBrowsingHistoryService::prefetchAtLaunch(const std::function<bool()>& cancelled) const {
  DataAccessContext::withScope(DataAccessScope::background("browser-history-prefetch"), [&] {
    SQLiteBrowsingHistoryService service(*this);
    for (auto browser : service.availableBrowsers()) {
      if (browser == BrowserSource::all) continue;
      if (cancelled && cancelled()) return;
      try {
        service.openDatabases(browser);
      } catch (...) {
        continue;  // a browser that cannot be copied now is tried again on first use
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
  });
}

}  // namespace kelvra::web_history
