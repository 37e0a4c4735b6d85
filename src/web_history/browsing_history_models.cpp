#include "web_history/browsing_history_models.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <functional>
#include <random>

namespace kelvra::web_history {

Instant distantPast() { return Instant::min(); }

PageSummary makePageSummary(const std::string& path, std::vector<PageVisit> visits) {
  std::stable_sort(visits.begin(), visits.end(),
                   [](const PageVisit& a, const PageVisit& b) { return a.visitTime > b.visitTime; });
  PageSummary page;
  page.path = path;
  page.title = visits.empty() ? path : visits.front().title;
  page.lastVisitTime = visits.empty() ? distantPast() : visits.front().visitTime;
  page.visitCount = static_cast<std::int64_t>(visits.size());
  double total = 0;
  for (const auto& visit : visits) total += visit.durationSeconds.value_or(0);
  if (total > 0) page.totalDurationSeconds = total;
  page.visits = std::move(visits);
  return page;
}

void mergeDomainSummary(DomainSummary& running, const DomainSummary& incoming) {
  running.visitCount += incoming.visitCount;
  if (incoming.totalDurationSeconds) {
    running.totalDurationSeconds = running.totalDurationSeconds.value_or(0) + *incoming.totalDurationSeconds;
  }
  if (incoming.lastVisitTime > running.lastVisitTime) running.lastVisitTime = incoming.lastVisitTime;
}

std::string makeUuid() {
  thread_local std::mt19937_64 engine{std::random_device{}()};
  std::uint64_t high = engine();
  std::uint64_t low = engine();
  high = (high & 0xFFFFFFFFFFFF0FFFULL) | 0x0000000000004000ULL;  // version 4
  low = (low & 0x3FFFFFFFFFFFFFFFULL) | 0x8000000000000000ULL;    // RFC 4122 variant
  char text[37];
  std::snprintf(text, sizeof text, "%08X-%04X-%04X-%04X-%012llX", static_cast<unsigned>(high >> 32),
                static_cast<unsigned>((high >> 16) & 0xFFFF), static_cast<unsigned>(high & 0xFFFF),
                static_cast<unsigned>(low >> 48),
                static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFULL));
  return text;
}

std::string localDayKey(Instant instant) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(
      std::chrono::floor<std::chrono::seconds>(instant));
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  return text;
}

std::optional<Instant> parseLocalDayKey(const std::string& text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  int year = 0, month = 0, day = 0;
  auto parse = [&](std::size_t from, std::size_t count, int& out) {
    const char* begin = text.data() + from;
    auto [end, error] = std::from_chars(begin, begin + count, out);
    return error == std::errc() && end == begin + count;
  };
  if (!parse(0, 4, year) || !parse(5, 2, month) || !parse(8, 2, day)) return std::nullopt;
  if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_isdst = -1;
  const std::time_t seconds = std::mktime(&local);
  if (seconds == static_cast<std::time_t>(-1)) return std::nullopt;
  // mktime normalises impossible dates (31 April); such texts are no day.
  if (local.tm_mday != day || local.tm_mon != month - 1) return std::nullopt;
  return std::chrono::system_clock::from_time_t(seconds);
}

std::string shortestDoubleText(double value) {
  char buffer[64];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (error != std::errc()) return "0.0";
  std::string text(buffer, end);
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
  return text;
}

std::string urlHashText(const std::string& url) {
  return std::to_string(static_cast<std::int64_t>(std::hash<std::string>{}(url)));
}

void sortVisitsNewestFirst(std::vector<BrowsingVisit>& visits) {
  std::stable_sort(visits.begin(), visits.end(),
                   [](const BrowsingVisit& a, const BrowsingVisit& b) { return a.visitTime > b.visitTime; });
}

void sortDomainsByCount(std::vector<DomainSummary>& domains) {
  std::stable_sort(domains.begin(), domains.end(),
                   [](const DomainSummary& a, const DomainSummary& b) { return a.visitCount > b.visitCount; });
}

void sortPagesByCount(std::vector<PageSummary>& pages) {
  std::stable_sort(pages.begin(), pages.end(),
                   [](const PageSummary& a, const PageSummary& b) { return a.visitCount > b.visitCount; });
}

std::vector<HourlyVisitCount> fillHours(const std::array<std::int64_t, 24>& counts) {
  std::vector<HourlyVisitCount> hours;
  hours.reserve(24);
  for (int hour = 0; hour < 24; ++hour) hours.push_back({hour, counts[static_cast<std::size_t>(hour)]});
  return hours;
}

}  // namespace kelvra::web_history
