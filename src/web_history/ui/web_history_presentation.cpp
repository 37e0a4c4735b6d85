#include "web_history/ui/web_history_presentation.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>

#include "base/clock.h"

namespace kelvra::web_history {
namespace {

QDateTime localDateTime(Instant time) {
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
  return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
}

// Fixed patterns read in English whatever the user's language.
const QLocale& posixLocale() {
  static const QLocale locale = QLocale::c();
  return locale;
}

QString printed(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return QString::fromLatin1(buffer);
}

bool isWebUrl(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

}  // namespace

QString tabTitle(WebHistoryTab tab) {
  switch (tab) {
    case WebHistoryTab::timeline:
      return QStringLiteral("Timeline");
    case WebHistoryTab::domains:
      return QStringLiteral("Top Domains");
    case WebHistoryTab::activity:
      return QStringLiteral("Activity");
  }
  return {};
}

QString tabSymbol(WebHistoryTab tab) {
  switch (tab) {
    case WebHistoryTab::timeline:
      return QStringLiteral("clock");
    case WebHistoryTab::domains:
      return QStringLiteral("chart.bar.fill");
    case WebHistoryTab::activity:
      return QStringLiteral("chart.line.uptrend.xyaxis");
  }
  return {};
}

QString tabPageName(WebHistoryTab tab) {
  switch (tab) {
    case WebHistoryTab::timeline:
      return QStringLiteral("timeline");
    case WebHistoryTab::domains:
      return QStringLiteral("domains");
    case WebHistoryTab::activity:
      return QStringLiteral("activity");
  }
  return {};
}

std::optional<WebHistoryTab> tabFromPageName(const QString& page) {
  for (const auto tab :
       {WebHistoryTab::timeline, WebHistoryTab::domains, WebHistoryTab::activity}) {
    if (tabPageName(tab) == page) return tab;
  }
  return std::nullopt;
}

QString browserSymbol(BrowserSource browser) {
  const auto name = web_history::symbolName(browser);
  return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

QStringList webHistorySymbolNames() {
  QStringList names;
  for (const auto browser : kAllBrowserSources) names.append(browserSymbol(browser));
  for (const auto tab : {WebHistoryTab::timeline, WebHistoryTab::domains, WebHistoryTab::activity})
    names.append(tabSymbol(tab));
  return names;
}

std::optional<QUrl> resolvedUrl(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  const QUrl parsed(trimmed, QUrl::TolerantMode);
  if (isWebUrl(parsed)) return parsed;
  if (trimmed.contains(u"://")) return std::nullopt;
  // "javascript:", "file:", "mailto:" ... name a scheme of their own; only
  // "host:port/..." may go on to take https.
  static const QRegularExpression schemePrefix(
      QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:(?![0-9])"));
  if (schemePrefix.match(trimmed).hasMatch()) return std::nullopt;
  const QUrl https(QStringLiteral("https://") + trimmed, QUrl::TolerantMode);
  if (isWebUrl(https)) return https;
  return std::nullopt;
}

QString webHistoryLoadKey(bool availabilityResolved, Instant start, Instant end,
                          BrowserSource browser, std::int64_t refreshToken) {
  return QStringList{
      availabilityResolved ? QStringLiteral("true") : QStringLiteral("false"),
      QString::fromStdString(shortestDoubleText(secondsFromTimePoint(start))),
      QString::fromStdString(shortestDoubleText(secondsFromTimePoint(end))),
      QString::fromUtf8(rawValue(browser).data(), qsizetype(rawValue(browser).size())),
      QString::number(refreshToken)}
      .join(QLatin1Char('|'));
}

std::int64_t totalVisits(const std::vector<DailyVisitCount>& daily) {
  std::int64_t total = 0;
  for (const auto& day : daily) total += day.visitCount;
  return total;
}

QString dailyAverageText(const std::vector<DailyVisitCount>& daily) {
  const double days = daily.empty() ? 1.0 : double(daily.size());
  return printed("%.0f", double(totalVisits(daily)) / days);
}

QString peakHourText(const std::vector<HourlyVisitCount>& hourly) {
  const HourlyVisitCount* best = nullptr;
  for (const auto& entry : hourly) {
    if (!best || entry.visitCount > best->visitCount) best = &entry;
  }
  if (!best || best->visitCount <= 0) return QStringLiteral("\u2014");
  const int hour = best->hour;
  const int shown = hour == 0 ? 12 : (hour <= 12 ? hour : hour - 12);
  return QString::number(shown) + (hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

QString visitTimeText(Instant time) {
  return posixLocale().toString(localDateTime(time), QStringLiteral("HH:mm"));
}

QString dayHeadingText(Instant time) {
  return posixLocale().toString(localDateTime(time), QStringLiteral("dddd, MMM d")).toUpper();
}

QString chartDayText(Instant time) {
  return posixLocale().toString(localDateTime(time), QStringLiteral("M/d"));
}

QString monthDayText(Instant time) {
  return posixLocale().toString(localDateTime(time), QStringLiteral("MMM d"));
}

QString lastSeenText(Instant time) {
  return QLocale().toString(localDateTime(time).date(), QLocale::ShortFormat);
}

bool isSameLocalDay(Instant a, Instant b) {
  return localDateTime(a).date() == localDateTime(b).date();
}

double domainShare(std::int64_t visitCount, std::int64_t total) {
  return total > 0 ? double(visitCount) / double(total) * 100.0 : 0.0;
}

QString shareText(double percent) {
  return printed("%.1f", percent) + QLatin1Char('%');
}

int dailyLabelStride(int dayCount) {
  return std::max(1, dayCount / 8);
}

double hourOpacity(int hour) {
  return hour >= 9 && hour <= 17 ? 1.0 : 0.5;
}

QList<int> hourMarks() {
  return {0, 3, 6, 9, 12, 15, 18, 21};
}

QString moreVisitsText(std::size_t visitCount) {
  if (visitCount <= kChipLimit) return {};
  return QStringLiteral("+") + QString::number(qulonglong(visitCount - kChipLimit)) +
         QStringLiteral(" more");
}

std::vector<VisitRow> makeVisitRows(const std::vector<BrowsingVisit>& visits) {
  std::vector<VisitRow> rows;
  rows.reserve(visits.size());
  QDate previousDay;
  for (std::size_t i = 0; i < visits.size(); ++i) {
    const BrowsingVisit& visit = visits[i];
    const QDateTime local = localDateTime(visit.visitTime);
    const QDate day = local.date();
    VisitRow row;
    row.id = QString::fromStdString(visit.id);
    row.time = posixLocale().toString(local, QStringLiteral("HH:mm"));
    row.title = QString::fromStdString(visit.title);
    row.url = QString::fromStdString(visit.url);
    row.domain = QString::fromStdString(visit.domain);
    row.browserSymbol = browserSymbol(visit.browser);
    if (i == 0 || day != previousDay)
      row.dayHeading = posixLocale().toString(local, QStringLiteral("dddd, MMM d")).toUpper();
    row.showsRule = i + 1 < visits.size();
    previousDay = day;
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<DomainEntry> makeDomainEntries(const std::vector<DomainSummary>& domains) {
  std::int64_t total = 0;
  for (const auto& domain : domains) total += domain.visitCount;
  std::vector<DomainEntry> entries;
  entries.reserve(domains.size());
  for (std::size_t i = 0; i < domains.size(); ++i) {
    const DomainSummary& summary = domains[i];
    const double share = domainShare(summary.visitCount, total);
    DomainEntry entry;
    entry.domain = QString::fromStdString(summary.domain);
    entry.visitCount = summary.visitCount;
    entry.rank = QStringLiteral("%1").arg(qulonglong(i + 1), 2, 10, QLatin1Char('0'));
    entry.visits = QString::number(summary.visitCount);
    entry.share = shareText(share);
    entry.shareFraction = std::clamp(share / 100.0, 0.0, 1.0);
    entry.lastSeen = lastSeenText(summary.lastVisitTime);
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::vector<PageRow> makePageRows(const std::vector<PageSummary>& pages) {
  std::vector<PageRow> rows;
  rows.reserve(pages.size());
  for (const PageSummary& page : pages) {
    PageRow row;
    row.path = QString::fromStdString(page.path);
    row.title = QString::fromStdString(page.title);
    row.count = QString::number(page.visitCount);
    if (page.visits.empty()) {
      row.tooltip = QStringLiteral("Open page");
    } else {
      row.openUrl = QString::fromStdString(page.visits.front().url);
      row.tooltip = QStringLiteral("Open ") + row.openUrl;
    }
    const std::size_t shown = std::min(page.visits.size(), kChipLimit);
    row.chips.reserve(shown);
    for (std::size_t i = 0; i < shown; ++i) {
      const PageVisit& visit = page.visits[i];
      const QDateTime local = localDateTime(visit.visitTime);
      row.chips.push_back({QString::fromStdString(visit.id),
                           posixLocale().toString(local, QStringLiteral("MMM d")),
                           posixLocale().toString(local, QStringLiteral("HH:mm")),
                           browserSymbol(visit.browser), QString::fromStdString(visit.url)});
    }
    row.moreText = moreVisitsText(page.visits.size());
    rows.push_back(std::move(row));
  }
  return rows;
}

WebHistorySummary makeSummary(const BrowsingHistoryComposite& composite) {
  WebHistorySummary summary;
  summary.totalVisits = QString::number(totalVisits(composite.dailyCounts));
  summary.domainCount = QString::number(qulonglong(composite.topDomains.size()));
  summary.dailyAverage = dailyAverageText(composite.dailyCounts);
  summary.peakHour = peakHourText(composite.hourlyCounts);

  summary.domains = makeDomainEntries(composite.topDomains);
  const std::size_t charted = std::min<std::size_t>(composite.topDomains.size(), 10);
  for (std::size_t i = 0; i < charted; ++i) {
    const DomainSummary& domain = composite.topDomains[i];
    kit::ChartBar bar;
    bar.value = double(domain.visitCount);
    bar.name = QString::fromStdString(domain.domain);
    bar.valueLabel = QString::number(domain.visitCount);
    summary.domainBars.append(std::move(bar));
  }
  // Scaled against the first (busiest) entry; a bar above it is clamped by the chart.
  if (!composite.topDomains.empty())
    summary.chartMax = std::max<double>(1, composite.topDomains.front().visitCount);

  for (const auto& day : composite.dailyCounts) {
    kit::ChartBar bar;
    bar.value = double(day.visitCount);
    bar.name = chartDayText(day.date);
    summary.dailyBars.append(std::move(bar));
  }
  summary.dailyStride = dailyLabelStride(int(composite.dailyCounts.size()));

  for (const auto& hour : composite.hourlyCounts) {
    kit::ChartBar bar;
    bar.value = double(hour.visitCount);
    bar.position = double(hour.hour);
    bar.opacity = hourOpacity(hour.hour);
    summary.hourlyBars.append(std::move(bar));
    if (hour.visitCount != 0) summary.hasHourlyVisits = true;
  }
  return summary;
}

}  // namespace kelvra::web_history
