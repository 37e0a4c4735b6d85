#pragma once

#include <functional>
#include <memory>

#include "web_history/browser_locations.h"
#include "web_history/browser_settings.h"
#include "web_history/browsing_history_serving.h"
#include "web_history/history_database_cache.h"
#include "web_history/web_history_archive_store.h"
#include "web_history/web_history_archive_sync_coordinator.h"

namespace kelvra::web_history {

// Runs `job` about two seconds later, in the background. The services layer
// provides one; without it no background synchronisation is started.
using DelayedJobScheduler = std::function<void(std::function<void()> job)>;

// The live browsing-history service: reads the installed browsers through
// cached private copies of their history files or, while web-history
// persistence is on, answers from the archive and keeps it filled. An
// instance holds no state of its own; copies share everything they point at.
class SQLiteBrowsingHistoryService : public BrowsingHistoryServing {
 public:
  struct Dependencies {
    BrowserSettings settings;
    BrowserHistoryLocations locations = BrowserHistoryLocations::standard();
    BrowserHistoryDatabaseCache* cache = nullptr;                 // the shared cache when null
    std::shared_ptr<const WebHistoryArchiveStore> archive;        // the standard archive when null
    WebHistoryArchiveSyncCoordinator* coordinator = nullptr;      // the shared coordinator when null
    const Clock* clock = nullptr;                                 // the system clock when null
    DelayedJobScheduler scheduleBackgroundJob;
  };

  SQLiteBrowsingHistoryService();
  explicit SQLiteBrowsingHistoryService(Dependencies dependencies);

  std::vector<BrowsingVisit> fetchVisits(BrowserSource browser, Instant start, Instant end,
                                         const std::optional<std::string>& search, std::int64_t limit) override;
  std::vector<DomainSummary> fetchTopDomains(BrowserSource browser, Instant start, Instant end,
                                             std::int64_t limit) override;
  BrowsingHistoryComposite fetchCompositeHistory(BrowserSource browser, Instant start, Instant end,
                                                 const std::optional<std::string>& search, std::int64_t visitLimit,
                                                 std::int64_t topDomainLimit) override;
  std::vector<PageSummary> fetchPagesForDomain(const std::string& domain, BrowserSource browser, Instant start,
                                               Instant end, std::int64_t limit) override;
  std::vector<BrowserSource> availableBrowsers() override;

  // Source rules.
  std::vector<BrowserSource> installedBrowsers() const;
  // Installed and switched on (`all`), or the one browser when switched on.
  std::vector<BrowserSource> readableSources(BrowserSource browser) const;
  // Switched on, installed or not.
  std::vector<BrowserSource> archiveSources(BrowserSource browser) const;

  // The open copies of one browser's history (one per Firefox profile).
  std::vector<CachedDatabaseHandle> openDatabases(BrowserSource browser) const;

  // Per-browser reads over the cached copies (empty for `all`).
  std::vector<BrowsingVisit> queryVisits(BrowserSource browser, Instant start, Instant end,
                                         const std::string& search, std::int64_t limit) const;
  std::vector<DomainSummary> queryTopDomains(BrowserSource browser, Instant start, Instant end,
                                             std::int64_t limit) const;
  BrowsingHistoryComposite queryComposite(BrowserSource browser, Instant start, Instant end,
                                          const std::string& search, std::int64_t visitLimit,
                                          std::int64_t domainLimit) const;
  std::vector<PageVisit> queryPageVisits(BrowserSource browser, const std::string& domain, Instant start,
                                         Instant end) const;

  // Archived aggregation across the switched-on browsers.
  std::vector<DomainSummary> archivedTopDomains(BrowserSource browser, Instant start, Instant end,
                                                std::int64_t limit) const;
  std::vector<DailyVisitCount> archivedDailyCounts(BrowserSource browser, Instant start, Instant end) const;
  std::vector<HourlyVisitCount> archivedHourlyCounts(BrowserSource browser, Instant start, Instant end) const;
  std::vector<PageSummary> archivedPages(const std::string& domain, BrowserSource browser, Instant start,
                                         Instant end, std::int64_t limit) const;

  // Archive synchronisation.
  static std::string syncKey(BrowserSource browser, Instant start, Instant end, std::int64_t limit);
  void syncArchive(BrowserSource browser, Instant start, Instant end, std::int64_t limit, bool force) const;
  void archiveVisits(BrowserSource browser, Instant start, Instant end, std::int64_t limit) const;
  void scheduleBackgroundArchiveSync(BrowserSource browser, Instant start, Instant end) const;
  // syncArchive for a screen's window; a failure is logged (`when` it ran), never thrown.
  void syncArchiveLogged(BrowserSource browser, Instant start, Instant end, const char* when) const;
  // Before the archive answers for a window: one that reaches into the last
  // refresh interval is synchronised first (once per key and refresh, see
  // the coordinator), so a reload after a data refresh shows the visits
  // recorded until then; an older one two seconds later in the background.
  void syncArchiveForReading(BrowserSource browser, Instant start, Instant end) const;
  // Archives the last `days` days of every switched-on browser when
  // persistence is on; logs failures and never throws.
  void archiveRecentSnapshot(int days) const;

  // Warms the cache for every available browser; stops when `cancelled`
  // says so. Errors are ignored.
  void prefetchAtLaunch(const std::function<bool()>& cancelled = {}) const;

  // Drops every cached copy (the refresh interval changed).
  static void invalidateCachedDatabases();

 private:
  BrowserHistoryDatabaseCache& cache() const;
  const WebHistoryArchiveStore& archive() const;
  WebHistoryArchiveSyncCoordinator& coordinator() const;
  const Clock& clock() const;
  CachedDatabaseHandle openHistory(BrowserSource browser) const;

  std::shared_ptr<const Dependencies> m_deps;
};

}  // namespace kelvra::web_history
