#pragma once

#include <memory>

#include "blocking/website_access_poller.h"
#include "web_history/browsing_history_serving.h"

namespace kelvra {

// The website source's view of the browsing-history service: browsers by
// their raw value, visit times as seconds since 1970.
class BrowsingHistoryVisitReader final : public WebsiteVisitReading {
 public:
  explicit BrowsingHistoryVisitReader(std::shared_ptr<web_history::BrowsingHistoryServing> service);

  std::vector<std::string> availableBrowsers() const override;
  // An unknown browser name reads nothing.
  std::vector<WebsiteVisit> fetchVisits(const std::string& browser, double start, double end,
                                        int limit) override;

 private:
  std::shared_ptr<web_history::BrowsingHistoryServing> m_service;
};

}  // namespace kelvra
