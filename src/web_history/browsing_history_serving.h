#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "web_history/browsing_history_models.h"

namespace kelvra::web_history {

// How screens, exports and the blocking sources ask for browsing history.
// Calls are synchronous and may block on file and database work: callers
// run them off the main thread. Errors are BrowsingHistoryError (and the
// archive's schema errors when persistence is on).
class BrowsingHistoryServing {
 public:
  virtual ~BrowsingHistoryServing() = default;

  // Newest first, at most `limit`.
  virtual std::vector<BrowsingVisit> fetchVisits(BrowserSource browser, Instant start, Instant end,
                                                 const std::optional<std::string>& search, std::int64_t limit) = 0;
  // Most visits first, at most `limit`.
  virtual std::vector<DomainSummary> fetchTopDomains(BrowserSource browser, Instant start, Instant end,
                                                     std::int64_t limit) = 0;
  virtual BrowsingHistoryComposite fetchCompositeHistory(BrowserSource browser, Instant start, Instant end,
                                                         const std::optional<std::string>& search,
                                                         std::int64_t visitLimit, std::int64_t topDomainLimit) = 0;
  // Most visited pages first, at most `limit`; each page's visits newest first.
  virtual std::vector<PageSummary> fetchPagesForDomain(const std::string& domain, BrowserSource browser,
                                                       Instant start, Instant end, std::int64_t limit) = 0;
  // The browsers the picker offers; never fails.
  virtual std::vector<BrowserSource> availableBrowsers() = 0;
};

}  // namespace kelvra::web_history
