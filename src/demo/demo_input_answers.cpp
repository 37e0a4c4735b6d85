// The input-statistics answers of the demo service: small fixed samples made
// from constants and the query's own arguments, so every input screen has a
// plausible picture. They do not depend on the generated sessions.

#include <algorithm>

#include "demo/demo_screen_time_data_service.h"

namespace kelvra {

namespace {

constexpr int kDefaultScreenID = 1;
constexpr int kCursorBins = 28;
constexpr int kCursorColumns = 7;
constexpr int kFirstBinColumn = 18;
constexpr int kFirstBinRow = 10;
constexpr int kIntensityPoints = 24;
constexpr int kMaxClickLocations = 80;

const char* const kSampleWords[] = {"refactor", "timeline", "focus", "design",
                                    "query",    "export",   "demo",  "review"};

struct SampleKey {
  int keyCode;
  const char* label;
};
const SampleKey kSampleKeys[] = {{49, "Space"}, {36, "Return"}, {51, "Delete"}, {0, "A"}, {1, "S"}};

std::size_t firstN(int limit, std::size_t available) {
  return limit < 0 ? 0 : std::min(static_cast<std::size_t>(limit), available);
}

}  // namespace

std::vector<CursorHeatmapBin> DemoScreenTimeDataService::fetchCursorHeatmapBins(
    Date, Date, std::optional<int> screenID, const std::optional<std::string>&) {
  std::vector<CursorHeatmapBin> bins;
  for (int j = 0; j < kCursorBins; ++j) {
    bins.push_back({screenID.value_or(kDefaultScreenID), kFirstBinColumn + j % kCursorColumns,
                    kFirstBinRow + j / kCursorColumns, 20 + (13 * j) % 80});
  }
  return bins;
}

std::vector<TypedWordRow> DemoScreenTimeDataService::fetchTopTypedWords(
    Date, Date, const std::optional<std::string>&, int limit) {
  std::vector<TypedWordRow> rows;
  const std::size_t n = firstN(limit, std::size(kSampleWords));
  for (std::size_t i = 0; i < n; ++i)
    rows.push_back({kSampleWords[i], 86 - 7 * static_cast<int>(i)});
  return rows;
}

std::vector<TypedKeyRow> DemoScreenTimeDataService::fetchTopKeyCodes(Date, Date, int limit) {
  std::vector<TypedKeyRow> rows;
  const std::size_t n = firstN(limit, std::size(kSampleKeys));
  for (std::size_t i = 0; i < n; ++i) {
    rows.push_back({kSampleKeys[i].keyCode, kSampleKeys[i].label, 420 - 45 * static_cast<int>(i)});
  }
  return rows;
}

// Always 24 hourly points ending at the range's end, whatever the start or
// the bucket size asked for.
std::vector<IntensityPoint> DemoScreenTimeDataService::fetchTypingIntensity(Date, Date to, bool) {
  std::vector<IntensityPoint> points;
  for (int k = kIntensityPoints - 1; k >= 0; --k) {
    if (const auto date = m_calendar.addHours(to, -k))
      points.push_back({*date, 80 + (17 * k) % 140});
  }
  return points;
}

std::vector<int> DemoScreenTimeDataService::fetchInputScreenIDs(Date, Date) {
  return {kDefaultScreenID};
}

std::vector<std::string> DemoScreenTimeDataService::fetchInputBundleIDs(Date, Date) {
  return {"org.gnome.Terminal", "firefox-esr", "org.gnome.Gnote"};
}

std::vector<ClickLocation> DemoScreenTimeDataService::fetchClickLocations(
    Date, Date, std::optional<int> screenID, const std::optional<std::string>&, int limit) {
  std::vector<ClickLocation> locations;
  const int m = limit < 0 ? 0 : std::min(limit, kMaxClickLocations);
  for (int i = 0; i < m; ++i) {
    locations.push_back(
        {420.0 + (31 * i) % 900, 180.0 + (47 * i) % 520, screenID.value_or(kDefaultScreenID)});
  }
  return locations;
}

std::vector<RawKeystrokeEvent> DemoScreenTimeDataService::fetchRawKeystrokeEvents(Date, Date, int) {
  return {};
}

std::vector<RawMouseEvent> DemoScreenTimeDataService::fetchRawMouseEvents(Date, Date, int) {
  return {};
}

}  // namespace kelvra
