#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/clock.h"
#include "sql/database.h"
#include "web_history/browsing_history_models.h"

namespace kelvra {
class PreferencesStore;
}

namespace kelvra::web_history {

// The archive of browser visits, web-history.db in the data folder. It is
// the only code that writes or queries the visits; the roll-up tables are
// kept by the schema's triggers. Every operation opens its own connection
// (after the schema step and the one-time move out of screentime.db) and
// closes it before returning, so any thread may call it at any time.
class WebHistoryArchiveStore {
 public:
  // Creates or completes the schema of the file and runs the one-time move;
  // arguments: the database path and its folder.
  using PrepareDatabase = std::function<void(const std::filesystem::path&, const std::filesystem::path&)>;

  struct Options {
    std::filesystem::path folder;  // the data folder when empty
    PrepareDatabase prepare;       // the store's schema and move when empty
    const Clock* clock = nullptr;  // stamps first_seen_at / last_seen_at
    std::shared_ptr<PreferencesStore> preferences;  // flags of the one-time move
  };

  WebHistoryArchiveStore();
  explicit WebHistoryArchiveStore(Options options);

  std::filesystem::path databasePath() const;

  // Upserts a batch in one transaction: all of it or nothing. Archiving the
  // same visits again leaves every roll-up count unchanged.
  void archive(const std::vector<BrowsingVisit>& visits) const;
  // Empties the visits and the three roll-up tables.
  void clearArchive() const;

  std::vector<BrowserSource> availableBrowsers() const;
  std::vector<BrowsingVisit> searchVisits(BrowserSource browser, Instant start, Instant end,
                                          const std::string& search, std::int64_t limit) const;
  std::vector<PageSummary> pagesForDomain(const std::string& domain, BrowserSource browser, Instant start,
                                          Instant end, std::int64_t limit) const;
  std::vector<DomainSummary> topDomains(BrowserSource browser, Instant start, Instant end,
                                        std::int64_t limit) const;
  std::vector<DailyVisitCount> dailyCounts(BrowserSource browser, Instant start, Instant end) const;
  std::vector<HourlyVisitCount> hourlyCounts(BrowserSource browser, Instant start, Instant end) const;

 private:
  sql::Database openDatabase(sql::OpenMode mode) const;

  std::filesystem::path m_folder;
  PrepareDatabase m_prepare;
  const Clock* m_clock;
};

// The schema and move of web-history.db as the screen-time store defines them.
WebHistoryArchiveStore::PrepareDatabase standardArchivePreparation(std::shared_ptr<PreferencesStore> preferences = nullptr);

}  // namespace kelvra::web_history
