#include "demo/demo_browsing_history_service.h"

#include <algorithm>
#include <map>

#include "demo/internal/calendar_math.h"

namespace kelvra {

using namespace web_history;

namespace {

constexpr int kVisitsPerDay = 64;
constexpr int kMostVisits = 420;
constexpr int kMinutesBetweenVisits = 28;

const char* const kPaths[] = {"/dashboard", "/pricing", "/docs", "/features",
                              "/updates",   "/support", "/blog"};

// The path of an https URL ("/" when it has none).
std::string urlPath(const std::string& url) {
  const auto scheme = url.find("://");
  if (scheme == std::string::npos) return "/";
  const auto slash = url.find('/', scheme + 3);
  if (slash == std::string::npos) return "/";
  const auto end = url.find_first_of("?#", slash);
  std::string path = url.substr(slash, end == std::string::npos ? std::string::npos : end - slash);
  return path.empty() ? "/" : path;
}

}  // namespace

const std::vector<std::string>& demoDomains() {
  static const std::vector<std::string> domains = {"lumenpad.example", "quillstack.example",
                                                   "harborline.example", "fennelworks.example",
                                                   "orbitnote.example"};
  return domains;
}

std::string demoPageTitle(const std::string& domain) {
  static const std::map<std::string, std::string> titles = {
      {"lumenpad.example", "Lumenpad project dashboard"},
      {"quillstack.example", "Quillstack reading list"},
      {"harborline.example", "Harborline apps"},
      {"fennelworks.example", "Fennelworks team workspace"},
      {"orbitnote.example", "Orbitnote journal"},
  };
  const auto it = titles.find(domain);
  return it == titles.end() ? "Product page" : it->second;
}

DemoBrowsingHistoryService::DemoBrowsingHistoryService(LocalCalendar calendar,
                                                       std::vector<std::string> domains)
    : m_calendar(std::move(calendar)), m_domains(std::move(domains)) {
  if (m_domains.empty()) m_domains = demoDomains();
}

std::vector<BrowsingVisit> DemoBrowsingHistoryService::generateVisits(Instant start, Instant end,
                                                                      BrowserSource browser) const {
  const BrowserSource label = browser == BrowserSource::all ? BrowserSource::firefox : browser;
  const auto days = demo_internal::dayDifference(m_calendar, start, end);
  const int n = days && *days >= 2 ? *days : 1;
  const int count = std::min(kVisitsPerDay * n, kMostVisits);
  std::vector<BrowsingVisit> visits;
  for (int i = 0; i < count; ++i) {
    const Instant time = end - std::chrono::minutes(kMinutesBetweenVisits * i);
    if (time < start) continue;
    const std::string& domain = m_domains[static_cast<std::size_t>(i) % m_domains.size()];
    BrowsingVisit visit;
    visit.id = "demo-" + std::to_string(i);
    visit.url = "https://" + domain + kPaths[i % std::size(kPaths)];
    visit.title = demoPageTitle(domain);
    visit.domain = domain;
    visit.visitTime = time;
    visit.durationSeconds = static_cast<double>((37 * i) % 720 + 90);
    visit.browser = label;
    visits.push_back(std::move(visit));
  }
  return visits;
}

DomainSummary DemoBrowsingHistoryService::makeDomainSummary(
    const std::string& domain, const std::vector<BrowsingVisit>& visits) const {
  DomainSummary summary;
  summary.domain = domain;
  summary.visitCount = static_cast<std::int64_t>(visits.size());
  double total = 0;
  summary.lastVisitTime = visits.empty() ? distantPast() : visits.front().visitTime;
  for (const auto& visit : visits) {
    total += visit.durationSeconds.value_or(0);
    summary.lastVisitTime = std::max(summary.lastVisitTime, visit.visitTime);
  }
  summary.totalDurationSeconds = total;
  return summary;
}

bool DemoBrowsingHistoryService::compareDomains(const DomainSummary& a,
                                                const DomainSummary& b) const {
  if (a.visitCount != b.visitCount) return a.visitCount > b.visitCount;
  const auto position = [this](const std::string& domain) {
    return std::find(m_domains.begin(), m_domains.end(), domain) - m_domains.begin();
  };
  return position(a.domain) < position(b.domain);
}

std::vector<DailyVisitCount> DemoBrowsingHistoryService::dailyVisitCounts(BrowserSource browser,
                                                                          Instant start,
                                                                          Instant end) const {
  std::map<Instant, std::int64_t> counts;
  for (const auto& visit : generateVisits(start, end, browser))
    ++counts[m_calendar.startOfDay(visit.visitTime)];
  std::vector<DailyVisitCount> days;
  for (const auto& [day, count] : counts) days.push_back({web_history::makeUuid(), day, count});
  return days;
}

std::vector<HourlyVisitCount> DemoBrowsingHistoryService::hourlyVisitCounts(BrowserSource browser,
                                                                            Instant start,
                                                                            Instant end) const {
  std::map<int, std::int64_t> counts;
  for (const auto& visit : generateVisits(start, end, browser))
    ++counts[m_calendar.hour(visit.visitTime)];
  std::vector<HourlyVisitCount> hours;
  for (const auto& [hour, count] : counts) hours.push_back({hour, count});
  return hours;
}

std::vector<BrowsingVisit> DemoBrowsingHistoryService::fetchVisits(
    BrowserSource browser, Instant start, Instant end, const std::optional<std::string>& search,
    std::int64_t limit) {
  return demoCompositeVisits(*this, browser, start, end, search.value_or(""), limit);
}

std::vector<DomainSummary> DemoBrowsingHistoryService::fetchTopDomains(BrowserSource browser,
                                                                       Instant start, Instant end,
                                                                       std::int64_t limit) {
  return demoCompositeTopDomains(*this, browser, start, end, limit);
}

BrowsingHistoryComposite DemoBrowsingHistoryService::fetchCompositeHistory(
    BrowserSource browser, Instant start, Instant end, const std::optional<std::string>& search,
    std::int64_t visitLimit, std::int64_t topDomainLimit) {
  return demoCompositeHistory(*this, browser, start, end, search.value_or(""), visitLimit,
                              topDomainLimit);
}

std::vector<PageSummary> DemoBrowsingHistoryService::fetchPagesForDomain(const std::string& domain,
                                                                         BrowserSource browser,
                                                                         Instant start, Instant end,
                                                                         std::int64_t limit) {
  std::vector<std::string> order;
  std::map<std::string, std::vector<PageVisit>> groups;
  for (const auto& visit : generateVisits(start, end, browser)) {
    if (visit.domain != domain) continue;
    const std::string path = urlPath(visit.url);
    auto [it, inserted] = groups.try_emplace(path);
    if (inserted) order.push_back(path);
    it->second.push_back({visit.id, visit.url, path, visit.title, visit.visitTime,
                          visit.durationSeconds, visit.browser});
  }
  std::vector<PageSummary> pages;
  for (const auto& path : order) {
    auto page = makePageSummary(path, std::move(groups[path]));
    // Every demo visit has a duration, so the total is always reported.
    if (!page.totalDurationSeconds) page.totalDurationSeconds = 0.0;
    pages.push_back(std::move(page));
  }
  sortPagesByCount(pages);
  if (limit < 0) limit = 0;
  if (static_cast<std::uint64_t>(limit) < pages.size())
    pages.resize(static_cast<std::size_t>(limit));
  return pages;
}

std::vector<BrowserSource> DemoBrowsingHistoryService::availableBrowsers() {
  // Browsers a Linux desktop has, in the settings window's order.
  return {BrowserSource::firefox, BrowserSource::chromium, BrowserSource::chrome,
          BrowserSource::brave};
}

}  // namespace kelvra
