#pragma once

#include <QtQml/qqmlregistration.h>

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <cstdint>
#include <optional>
#include <vector>

#include "ui/kit/charts/chart_rows.h"
#include "web_history/browsing_history_models.h"

// What the web-history screen shows, computed from the service's answers on
// the worker that loaded them: row texts, tiles, shares and chart series.
// Dates are read in the process's local time zone; fixed-pattern dates use
// the C locale (English names whatever the user's language), the last-seen
// column the user's short date. Numbers are never grouped.
namespace kelvra::web_history {

// The screen's tabs, in tab-bar order.
enum class WebHistoryTab { timeline, domains, activity };
inline constexpr int kWebHistoryTabCount = 3;

// "Timeline", "Top Domains", "Activity".
QString tabTitle(WebHistoryTab tab);
// "clock", "chart.bar.fill", "chart.line.uptrend.xyaxis".
QString tabSymbol(WebHistoryTab tab);
// "timeline", "domains", "activity": the page names a screenshot asks for.
QString tabPageName(WebHistoryTab tab);
std::optional<WebHistoryTab> tabFromPageName(const QString& page);

// The symbol of a browser's chip and of its rows ("globe" for `all`).
QString browserSymbol(BrowserSource browser);
// Every symbol name this screen takes from C++ (for the symbol-set check).
QStringList webHistorySymbolNames();

// The URL a visit's text may open: http or https with a host, as written;
// a text without a scheme (a bare domain and path) over https. Anything
// else (another scheme, "https:///x", blank) gives none.
std::optional<QUrl> resolvedUrl(const QString& text);

// The load's request sizes.
inline constexpr std::int64_t kVisitLimit = 500;
inline constexpr std::int64_t kDomainLimit = 50;
inline constexpr std::int64_t kPageLimit = 50;
// Chips shown under a page; the rest are counted.
inline constexpr std::size_t kChipLimit = 10;

// What a full load depends on: availability, the period, the browser and
// the refresh token, joined with "|".
QString webHistoryLoadKey(bool availabilityResolved, Instant start, Instant end,
                          BrowserSource browser, std::int64_t refreshToken);

// Tiles.
std::int64_t totalVisits(const std::vector<DailyVisitCount>& daily);
// The total over the days listed (1 when none), "%.0f".
QString dailyAverageText(const std::vector<DailyVisitCount>& daily);
// The first busiest hour as "12AM", "3PM"; "—" when there is none or it is 0.
QString peakHourText(const std::vector<HourlyVisitCount>& hourly);

// Dates.
QString visitTimeText(Instant time);   // "14:05"
QString dayHeadingText(Instant time);  // "MONDAY, MAR 2"
QString chartDayText(Instant time);    // "3/2"
QString monthDayText(Instant time);    // "Mar 2"
QString lastSeenText(Instant time);    // the user's short date
bool isSameLocalDay(Instant a, Instant b);

// Shares of the listed domains' visits, in percent; 0 when the total is 0.
double domainShare(std::int64_t visitCount, std::int64_t total);
QString shareText(double percent);  // "33.3%"

// Activity charts.
// One date label every N days: N = max(1, count / 8).
int dailyLabelStride(int dayCount);
// Working hours (9 to 17) in full colour, the others at half.
double hourOpacity(int hour);
// Hours 0, 3, ... 21.
QList<int> hourMarks();

// "+15 more" for the visits beyond the chips; empty when all fit.
QString moreVisitsText(std::size_t visitCount);

// ---- Prepared rows -------------------------------------------------------

struct VisitRow {
  QString id;
  QString time;
  QString title;
  QString url;
  QString domain;
  QString browserSymbol;
  QString dayHeading;  // empty: no heading above this row
  bool showsRule = false;

  bool operator==(const VisitRow&) const = default;
};

// One row per visit in list order, a heading above the first visit of each
// local day, a rule under every row but the last.
std::vector<VisitRow> makeVisitRows(const std::vector<BrowsingVisit>& visits);

struct DomainEntry {
  QString domain;
  std::int64_t visitCount = 0;
  QString rank;              // "01"
  QString visits;            // "%lld"
  QString share;             // "66.7%"
  double shareFraction = 0;  // of the row's width, 0...1
  QString lastSeen;

  bool operator==(const DomainEntry&) const = default;
};

std::vector<DomainEntry> makeDomainEntries(const std::vector<DomainSummary>& domains);

// A visit under an expanded page: its day and time, browser and URL.
struct VisitChip {
  Q_GADGET
  QML_VALUE_TYPE(visitChip)
  Q_PROPERTY(QString monthDay MEMBER monthDay CONSTANT)
  Q_PROPERTY(QString time MEMBER time CONSTANT)
  Q_PROPERTY(QString browserSymbol MEMBER browserSymbol CONSTANT)
  Q_PROPERTY(QString url MEMBER url CONSTANT)

 public:
  QString id;
  QString monthDay;
  QString time;
  QString browserSymbol;
  QString url;

  bool operator==(const VisitChip&) const = default;
};

struct PageRow {
  QString path;
  QString title;
  QString count;
  QString tooltip;               // "Open <url>", or "Open page" without visits
  QString openUrl;               // the newest visit's URL; empty without visits
  std::vector<VisitChip> chips;  // at most kChipLimit
  QString moreText;

  bool operator==(const PageRow&) const = default;
};

// A page's row keeps its first ten visits; a page may carry thousands.
std::vector<PageRow> makePageRows(const std::vector<PageSummary>& pages);

// Everything a full load shows apart from the visits.
struct WebHistorySummary {
  QString totalVisits = QStringLiteral("0");
  QString domainCount = QStringLiteral("0");
  QString dailyAverage = QStringLiteral("0");
  QString peakHour = QStringLiteral("\u2014");

  std::vector<DomainEntry> domains;

  // The ten busiest domains, scaled against the first.
  QList<kit::ChartBar> domainBars;
  double chartMax = 1;

  // Visits per day of the period, labelled by day.
  QList<kit::ChartBar> dailyBars;
  int dailyStride = 1;

  // Visits per hour, standing at their hour; hours outside work dimmed.
  QList<kit::ChartBar> hourlyBars;
  bool hasHourlyVisits = false;
};

WebHistorySummary makeSummary(const BrowsingHistoryComposite& composite);

}  // namespace kelvra::web_history
