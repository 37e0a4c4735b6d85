#include "web_history/ui/web_history_presentation.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QSignalSpy>
#include <cstdlib>
#include <ctime>

#include "base/clock.h"
#include "base/hour_labels.h"
#include "ui/kit/icons/symbol_icon.h"
#include "web_history/ui/domain_table_model.h"
#include "web_history/ui/visit_list_model.h"
#include "web_history/ui/web_history_view_model.h"

namespace kelvra::web_history {
namespace {

std::vector<DailyVisitCount> days(std::initializer_list<std::int64_t> counts) {
  std::vector<DailyVisitCount> list;
  double day = 1709251200;
  for (const auto count : counts) {
    list.push_back({makeUuid(), timePointFromSeconds(day), count});
    day += 86400;
  }
  return list;
}

std::vector<HourlyVisitCount> hours(std::initializer_list<std::pair<int, std::int64_t>> entries) {
  std::vector<HourlyVisitCount> list;
  for (const auto& [hour, count] : entries) list.push_back({hour, count});
  return list;
}

TEST(WebHistoryPresentationTest, TilesCountDaysAndNameTheFirstBusiestHour) {
  EXPECT_EQ(totalVisits(days({3, 4, 4})), 11);
  EXPECT_EQ(dailyAverageText(days({3, 4, 4})), QStringLiteral("4"));  // 3.67
  EXPECT_EQ(dailyAverageText({}), QStringLiteral("0"));
  EXPECT_EQ(dailyAverageText(days({12345, 0})), QStringLiteral("6172"));  // 6172.5, no grouping

  const QString none = QStringLiteral("\u2014");
  EXPECT_EQ(peakHourText({}), none);
  EXPECT_EQ(peakHourText(hours({{0, 0}, {1, 0}})), none);
  EXPECT_EQ(peakHourText(hours({{0, 4}})), QStringLiteral("12AM"));
  EXPECT_EQ(peakHourText(hours({{12, 4}})), QStringLiteral("12PM"));
  EXPECT_EQ(peakHourText(hours({{9, 1}, {15, 7}, {16, 2}})), QStringLiteral("3PM"));
  EXPECT_EQ(peakHourText(hours({{11, 7}, {15, 7}})), QStringLiteral("11AM"));  // first of equals

  const BrowsingHistoryComposite empty;
  const WebHistorySummary summary = makeSummary(empty);
  EXPECT_EQ(summary.totalVisits, QStringLiteral("0"));
  EXPECT_EQ(summary.domainCount, QStringLiteral("0"));
  EXPECT_EQ(summary.dailyAverage, QStringLiteral("0"));
  EXPECT_EQ(summary.peakHour, none);
}

TEST(WebHistoryPresentationTest, OnlyHttpAndHttpsPagesWithAHostResolve) {
  struct Case {
    const char* text;
    const char* expected;  // nullptr: nothing opens
  };
  const Case cases[] = {
      {"  example.com/path  ", "https://example.com/path"},
      {"\texample.com\n", "https://example.com"},
      {"HTTP://Example.com/a", "http://example.com/a"},
      {"https://news.site.org/story?id=1", "https://news.site.org/story?id=1"},
      {"localhost:8080/app", "https://localhost:8080/app"},
      {"ftp://files.example.com/a", nullptr},
      {"", nullptr},
      {"   ", nullptr},
      {"javascript:alert(1)", nullptr},
      {"file:///etc/passwd", nullptr},
      {"file:/etc/passwd", nullptr},
      {"https:///x", nullptr},
      {"mailto:someone@example.com", nullptr},
      {"chrome://settings", nullptr},
  };
  for (const Case& c : cases) {
    const auto url = resolvedUrl(QString::fromUtf8(c.text));
    if (c.expected) {
      ASSERT_TRUE(url) << c.text;
      EXPECT_EQ(*url, QUrl(QString::fromUtf8(c.expected))) << c.text;
    } else {
      EXPECT_FALSE(url) << c.text << " gave " << url->toString().toStdString();
    }
  }
}

// Day headings follow the local calendar across a DST change, in English
// whatever the user's language.
class LocalTimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_zone = std::getenv("TZ") ? std::getenv("TZ") : "";
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  }
  void TearDown() override {
    setenv("TZ", m_zone.c_str(), 1);
    tzset();
    QLocale::setDefault(QLocale::c());
  }

 private:
  std::string m_zone;
};

// 2024-03-31 local midnight in Berlin (UTC+1 before 02:00, UTC+2 after).
constexpr double kBerlinMarch31 = 1711839600;

BrowsingVisit visitAt(double seconds, std::string id) {
  BrowsingVisit visit;
  visit.id = std::move(id);
  visit.url = "https://example.com/" + visit.id;
  visit.visitTime = timePointFromSeconds(seconds);
  visit.browser = BrowserSource::arc;
  return visit;
}

TEST_F(LocalTimeTest, DayHeadingsStartEachLocalDayInEnglishCapitals) {
  // Newest first: 23:59 (after the clocks moved on), 00:01, then 23:59 of the day before.
  const std::vector<BrowsingVisit> visits = {
      visitAt(kBerlinMarch31 + 23 * 3600 + 59 * 60 - 3600, "a"),
      visitAt(kBerlinMarch31 + 60, "b"),
      visitAt(kBerlinMarch31 - 60, "c"),
  };
  const auto rows = makeVisitRows(visits);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].dayHeading, QStringLiteral("SUNDAY, MAR 31"));
  EXPECT_EQ(rows[0].time, QStringLiteral("23:59"));
  EXPECT_EQ(rows[1].dayHeading, QString());
  EXPECT_EQ(rows[1].time, QStringLiteral("00:01"));
  EXPECT_EQ(rows[2].dayHeading, QStringLiteral("SATURDAY, MAR 30"));
  EXPECT_EQ(rows[2].time, QStringLiteral("23:59"));
  EXPECT_EQ(rows[2].browserSymbol, QStringLiteral("circle.hexagongrid"));
  // A rule under every row but the last.
  EXPECT_TRUE(rows[0].showsRule);
  EXPECT_TRUE(rows[1].showsRule);
  EXPECT_FALSE(rows[2].showsRule);

  EXPECT_EQ(chartDayText(timePointFromSeconds(kBerlinMarch31 + 60)), QStringLiteral("3/31"));
  EXPECT_EQ(monthDayText(timePointFromSeconds(kBerlinMarch31 - 60)), QStringLiteral("Mar 30"));
  // The last-seen column is the user's own short date.
  EXPECT_EQ(lastSeenText(timePointFromSeconds(kBerlinMarch31 + 60)),
            QLocale().toString(QDate(2024, 3, 31), QLocale::ShortFormat));
}

TEST(WebHistoryPresentationTest, SharesBarsRanksAndStrides) {
  auto domain = [](const char* name, std::int64_t count) {
    DomainSummary summary;
    summary.domain = name;
    summary.visitCount = count;
    return summary;
  };
  BrowsingHistoryComposite composite;
  composite.topDomains = {domain("a.com", 2), domain("b.com", 1), domain("c.com", 0)};
  WebHistorySummary summary = makeSummary(composite);
  ASSERT_EQ(summary.domains.size(), 3u);
  EXPECT_EQ(summary.domains[0].rank, QStringLiteral("01"));
  EXPECT_EQ(summary.domains[0].share, QStringLiteral("66.7%"));
  EXPECT_EQ(summary.domains[1].share, QStringLiteral("33.3%"));
  EXPECT_EQ(summary.domains[2].share, QStringLiteral("0.0%"));
  EXPECT_NEAR(summary.domains[0].shareFraction, 2.0 / 3, 1e-9);
  // Bars against the first entry: full, half, none.
  EXPECT_EQ(summary.chartMax, 2);
  ASSERT_EQ(summary.domainBars.size(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(summary.domainBars[i].value, 2 - i);
    EXPECT_EQ(summary.domainBars[i].valueLabel, QString::number(2 - i));
  }
  EXPECT_EQ(summary.domainBars[1].name, QStringLiteral("b.com"));
  EXPECT_EQ(summary.domainCount, QStringLiteral("3"));

  composite.topDomains = {domain("a.com", 0), domain("b.com", 0)};
  summary = makeSummary(composite);
  EXPECT_EQ(summary.chartMax, 1);  // never divides by zero
  EXPECT_EQ(summary.domains[0].share, QStringLiteral("0.0%"));
  EXPECT_EQ(summary.domains[1].shareFraction, 0);

  // Eleven domains: ten bars, eleven rows.
  composite.topDomains.clear();
  for (int i = 0; i < 11; ++i) composite.topDomains.push_back(domain("d.com", 11 - i));
  summary = makeSummary(composite);
  EXPECT_EQ(summary.domainBars.size(), 10);
  EXPECT_EQ(summary.domains.size(), 11u);
  EXPECT_EQ(summary.domains[9].rank, QStringLiteral("10"));

  EXPECT_EQ(dailyLabelStride(0), 1);
  EXPECT_EQ(dailyLabelStride(7), 1);
  EXPECT_EQ(dailyLabelStride(15), 1);
  EXPECT_EQ(dailyLabelStride(16), 2);
  EXPECT_EQ(dailyLabelStride(40), 5);
}

TEST(WebHistoryPresentationTest, HourlySeriesKeepsTheHoursReceived) {
  BrowsingHistoryComposite composite;
  composite.hourlyCounts = hours({{8, 1}, {9, 2}, {17, 3}, {18, 0}});
  const WebHistorySummary summary = makeSummary(composite);
  QList<double> positions, opacities;
  for (const kit::ChartBar& bar : summary.hourlyBars) {
    positions.append(bar.position);
    opacities.append(bar.opacity);
  }
  EXPECT_EQ(positions, (QList<double>{8, 9, 17, 18}));
  EXPECT_EQ(opacities, (QList<double>{0.5, 1, 1, 0.5}));
  EXPECT_TRUE(summary.hasHourlyVisits);
  EXPECT_EQ(hourMarks(), (QList<int>{0, 3, 6, 9, 12, 15, 18, 21}));
  // The axis labels are the shared compact ones.
  const std::pair<int, const char*> labels[] = {
      {0, "12a"}, {3, "3a"}, {12, "12p"}, {15, "3p"}, {21, "9p"}};
  for (const auto& [hour, label] : labels) EXPECT_EQ(compactHourLabel(hour), label);

  composite.hourlyCounts = hours({{3, 0}, {4, 0}});
  EXPECT_FALSE(makeSummary(composite).hasHourlyVisits);
}

PageSummary pageWith(std::size_t visitCount) {
  PageSummary page;
  page.path = "/p" + std::to_string(visitCount);
  page.title = "Page";
  page.visitCount = std::int64_t(visitCount);
  for (std::size_t i = 0; i < visitCount; ++i) {
    PageVisit visit;
    visit.id = std::to_string(i);
    visit.url = "https://example.com/p?v=" + std::to_string(i);
    visit.visitTime = timePointFromSeconds(1709251200 + 3600 * double(visitCount - i));
    visit.browser = BrowserSource::firefox;
    page.visits.push_back(visit);
  }
  return page;
}

TEST(WebHistoryPresentationTest, PageRowsKeepTenChipsAndCountTheRest) {
  const auto rows = makePageRows({pageWith(10), pageWith(11), pageWith(25), pageWith(0)});
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].chips.size(), 10u);
  EXPECT_EQ(rows[0].moreText, QString());
  EXPECT_EQ(rows[1].chips.size(), 10u);
  EXPECT_EQ(rows[1].moreText, QStringLiteral("+1 more"));
  EXPECT_EQ(rows[2].chips.size(), 10u);
  EXPECT_EQ(rows[2].moreText, QStringLiteral("+15 more"));
  // The newest visit opens the page; the chips are the newest ten.
  EXPECT_EQ(rows[2].openUrl, QStringLiteral("https://example.com/p?v=0"));
  EXPECT_EQ(rows[2].tooltip, QStringLiteral("Open https://example.com/p?v=0"));
  EXPECT_EQ(rows[2].chips.back().url, QStringLiteral("https://example.com/p?v=9"));
  EXPECT_EQ(rows[2].chips.front().browserSymbol, QStringLiteral("flame"));
  EXPECT_EQ(rows[2].count, QStringLiteral("25"));
  // No visits: nothing to open.
  EXPECT_TRUE(rows[3].chips.empty());
  EXPECT_EQ(rows[3].tooltip, QStringLiteral("Open page"));
  EXPECT_EQ(rows[3].openUrl, QString());
}

TEST(WebHistoryPresentationTest, LoadKeyNamesEverythingAFullLoadDependsOn) {
  EXPECT_EQ(webHistoryLoadKey(false, timePointFromSeconds(0), timePointFromSeconds(86400.5),
                              BrowserSource::all, 0),
            QStringLiteral("false|0.0|86400.5|All|0"));
  EXPECT_EQ(webHistoryLoadKey(true, timePointFromSeconds(1709251200),
                              timePointFromSeconds(1709337600), BrowserSource::firefox, 12),
            QStringLiteral("true|1709251200.0|1709337600.0|Firefox|12"));
}

TEST(WebHistoryPresentationTest, EverySymbolTheViewModelHandsOutExists) {
  EXPECT_EQ(kit::SymbolIcon::missingSymbols(WebHistoryViewModel::symbolNames()), QStringList());
  EXPECT_EQ(browserSymbol(BrowserSource::all), QStringLiteral("globe"));
  EXPECT_EQ(browserSymbol(BrowserSource::edge), QStringLiteral("e.circle"));
}

DomainEntry entry(const char* domain) {
  DomainEntry e;
  e.domain = QString::fromUtf8(domain);
  return e;
}

TEST(WebHistoryPresentationTest, DomainTableFlattensEachExpansionState) {
  using Kind = DomainTableRow::Kind;
  const std::vector<DomainEntry> domains = {entry("a.com"), entry("b.com"), entry("c.com"),
                                            entry("d.com")};
  const std::set<QString> expanded = {QStringLiteral("a.com"), QStringLiteral("b.com"),
                                      QStringLiteral("c.com")};
  const std::set<QString> loading = {QStringLiteral("a.com")};
  std::map<QString, std::vector<PageRow>> pages;
  pages[QStringLiteral("a.com")] = makePageRows({pageWith(1)});  // stale while loading
  pages[QStringLiteral("b.com")] = makePageRows({pageWith(1), pageWith(2)});
  pages[QStringLiteral("c.com")] = {};
  pages[QStringLiteral("d.com")] = makePageRows({pageWith(1)});  // collapsed

  const auto rows = makeDomainTableRows(domains, expanded, loading, pages);
  std::vector<std::pair<Kind, QString>> shape;
  for (const auto& row : rows) shape.emplace_back(row.kind, row.domain);
  const std::vector<std::pair<Kind, QString>> expected = {
      {Kind::domain, QStringLiteral("a.com")}, {Kind::pagesLoading, QStringLiteral("a.com")},
      {Kind::domain, QStringLiteral("b.com")}, {Kind::pagesHeader, QStringLiteral("b.com")},
      {Kind::page, QStringLiteral("b.com")},   {Kind::page, QStringLiteral("b.com")},
      {Kind::domain, QStringLiteral("c.com")}, {Kind::noPages, QStringLiteral("c.com")},
      {Kind::domain, QStringLiteral("d.com")},
  };
  EXPECT_EQ(shape, expected);
  // The rule between domains sits under each group's last row, none under the last domain.
  std::vector<bool> rules;
  for (const auto& row : rows) rules.push_back(row.showsRule);
  EXPECT_EQ(rules, (std::vector<bool>{false, true, false, false, false, true, false, true, false}));
  EXPECT_TRUE(rows[0].expanded);
  EXPECT_FALSE(rows[8].expanded);
}

TEST(WebHistoryPresentationTest, ListModelsReportOnlyWhatChanged) {
  DomainTableModel model;
  const std::vector<DomainEntry> domains = {entry("a.com"), entry("b.com"), entry("c.com")};
  std::map<QString, std::vector<PageRow>> pages;
  model.setRows(makeDomainTableRows(domains, {}, {}, pages));
  ASSERT_EQ(model.count(), 3);

  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

  // Expanding b.com: its row changes (chevron), its loading row comes in.
  std::set<QString> expanded = {QStringLiteral("b.com")};
  model.setRows(makeDomainTableRows(domains, expanded, {QStringLiteral("b.com")}, pages));
  ASSERT_EQ(inserted.count(), 1);
  EXPECT_EQ(inserted.at(0).at(1).toInt(), 2);
  EXPECT_EQ(inserted.at(0).at(2).toInt(), 2);
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 1);
  EXPECT_EQ(removed.count(), 0);

  // Its two pages replace the loading row.
  pages[QStringLiteral("b.com")] = makePageRows({pageWith(1), pageWith(2)});
  model.setRows(makeDomainTableRows(domains, expanded, {}, pages));
  EXPECT_EQ(model.count(), 6);
  EXPECT_EQ(removed.count(), 1);
  EXPECT_EQ(inserted.count(), 2);
  EXPECT_EQ(model.data(model.index(2), DomainTableModel::KindRole).toString(),
            QStringLiteral("pagesHeader"));
  EXPECT_EQ(model.data(model.index(4), DomainTableModel::PagePathRole).toString(),
            QStringLiteral("/p2"));

  // The same rows again change nothing.
  inserted.clear();
  removed.clear();
  changed.clear();
  model.setRows(makeDomainTableRows(domains, expanded, {}, pages));
  EXPECT_EQ(inserted.count() + removed.count() + changed.count() + reset.count(), 0);

  // A newer visit on top of the timeline inserts one row and moves the heading.
  VisitListModel visits;
  visits.setRows(makeVisitRows({visitAt(1709251200 + 60, "old")}));
  QSignalSpy visitInserts(&visits, &QAbstractItemModel::rowsInserted);
  QSignalSpy visitChanges(&visits, &QAbstractItemModel::dataChanged);
  visits.setRows(
      makeVisitRows({visitAt(1709251200 + 120, "new"), visitAt(1709251200 + 60, "old")}));
  ASSERT_EQ(visitInserts.count(), 1);
  EXPECT_EQ(visitInserts.at(0).at(1).toInt(), 0);
  EXPECT_EQ(visitChanges.count(), 1);  // the old row lost its heading
  EXPECT_EQ(visits.data(visits.index(1), VisitListModel::DayHeadingRole).toString(), QString());
}

}  // namespace
}  // namespace kelvra::web_history
