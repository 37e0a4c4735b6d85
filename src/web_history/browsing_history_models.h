#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "web_history/browser_source.h"

namespace kelvra::web_history {

using Instant = Clock::TimePoint;

struct BrowsingVisit {
  std::string id;
  std::string url;
  std::string title;
  std::string domain;
  Instant visitTime;
  std::optional<double> durationSeconds;
  BrowserSource browser = BrowserSource::all;
};

struct PageVisit {
  std::string id;
  std::string url;
  std::string path;
  std::string title;
  Instant visitTime;
  std::optional<double> durationSeconds;
  BrowserSource browser = BrowserSource::all;
};

struct PageSummary {
  std::string path;
  std::string title;
  std::int64_t visitCount = 0;
  std::vector<PageVisit> visits;
  Instant lastVisitTime;
  std::optional<double> totalDurationSeconds;
};

struct DomainSummary {
  std::string domain;
  std::int64_t visitCount = 0;
  std::optional<double> totalDurationSeconds;
  Instant lastVisitTime;
};

struct DailyVisitCount {
  std::string id;  // a fresh random UUID for every value
  Instant date;    // local midnight
  std::int64_t visitCount = 0;
};

struct HourlyVisitCount {
  int hour = 0;
  std::int64_t visitCount = 0;
};

struct BrowsingHistoryComposite {
  std::vector<BrowsingVisit> visits;
  std::vector<DomainSummary> topDomains;
  std::vector<DailyVisitCount> dailyCounts;
  std::vector<HourlyVisitCount> hourlyCounts;
};

// The earliest representable instant, standing in for "distant past".
Instant distantPast();

// One page from the visits that share `path`: newest first (stable), title
// of the newest, count, newest time, and the total of present durations
// (absent unless above zero).
PageSummary makePageSummary(const std::string& path, std::vector<PageVisit> visits);

// Folds `incoming` into `running` (same domain): counts add, a present
// duration adds (absent counting as zero), a strictly later last visit wins.
void mergeDomainSummary(DomainSummary& running, const DomainSummary& incoming);

// A random RFC 4122 version-4 UUID in its 36-character upper-case form.
std::string makeUuid();

// "yyyy-MM-dd" of an instant in the process's local time zone.
std::string localDayKey(Instant instant);
// Local midnight of a "yyyy-MM-dd" day, or none when the text is not a day.
std::optional<Instant> parseLocalDayKey(const std::string& text);

// The shortest decimal text that reads back as `value`; whole values keep ".0".
std::string shortestDoubleText(double value);

// A hash of a URL as a signed decimal, for row ids within one run.
std::string urlHashText(const std::string& url);

// Sorting helpers shared by the live and archived reads.
void sortVisitsNewestFirst(std::vector<BrowsingVisit>& visits);
void sortDomainsByCount(std::vector<DomainSummary>& domains);
void sortPagesByCount(std::vector<PageSummary>& pages);

// 24 entries for hours 0..23 from per-hour counts (missing hours give 0).
std::vector<HourlyVisitCount> fillHours(const std::array<std::int64_t, 24>& counts);

}  // namespace kelvra::web_history
