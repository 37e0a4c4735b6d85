#include "export/ui/export_form.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <QLocale>

#include "export/ui/app_display_order.h"
#include "export/ui/export_date_range.h"
#include "export/ui/export_filter_choice.h"
#include "export/ui/export_ui_test_support.h"
#include "store/local_calendar.h"

namespace kelvra {
namespace {

using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::sys_days;

std::vector<ExportPane> panesOf(const std::vector<ExportPaneGroupMatch>& groups) {
  std::vector<ExportPane> panes;
  for (const auto& group : groups)
    panes.insert(panes.end(), group.panes.begin(), group.panes.end());
  return panes;
}

TEST(ExportForm, PaneSearchMatchesTitlesAndSubtitlesOnly) {
  using P = ExportPane;
  const std::vector<P> all{P::configure, P::filters, P::destination, P::automation, P::run};
  EXPECT_EQ(panesOf(filteredPaneGroups(" \n\t ")), all);
  EXPECT_EQ(panesOf(filteredPaneGroups("export")), all);
  const auto destination = filteredPaneGroups("DESTINATION");
  ASSERT_EQ(destination.size(), 1u);
  EXPECT_EQ(destination[0].group, ExportPaneGroup::deliver);
  EXPECT_EQ(destination[0].panes, std::vector<P>{P::destination});
  EXPECT_EQ(panesOf(filteredPaneGroups("schedule")), std::vector<P>{P::automation});
  const auto file = filteredPaneGroups("file");
  EXPECT_EQ(panesOf(file), (std::vector<P>{P::configure, P::destination, P::automation, P::run}));
  EXPECT_EQ(file.size(), 2u);                          // no Refine heading
  EXPECT_TRUE(filteredPaneGroups("deliver").empty());  // headings are not searched
}

TEST(ExportForm, ToggleFormatKeepsThePrimaryFirstAndNeverEmpty) {
  using F = ExportFormat;
  struct Case {
    ExportFormatSelection before;
    F tapped;
    ExportFormatSelection after;
  };
  const std::vector<Case> cases{
      {{F::csv, {}}, F::csv, {F::csv, {}}},
      {{F::json, {}}, F::csv, {F::csv, {F::json}}},
      {{F::csv, {F::yaml, F::obsidian}}, F::csv, {F::yaml, {F::obsidian}}},
      {{F::markdown, {}}, F::obsidian, {F::markdown, {F::obsidian}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(toggledFormat(c.before, c.tapped), c.after) << rawValue(c.tapped);

  EXPECT_EQ(formatsSummary({F::csv, F::json}), "CSV + JSON");
  EXPECT_EQ(formatsSummary({F::csv, F::json, F::yaml}), "3 formats");
  EXPECT_EQ(exportButtonTitle({F::markdown}), "Export Markdown");
  EXPECT_EQ(exportButtonTitle({F::csv, F::json, F::yaml}), "Export 3 Formats");
  EXPECT_EQ(formatsSymbol({F::json}), "curlybraces");
  EXPECT_EQ(formatsSymbol({F::csv, F::json, F::yaml}), "doc.on.doc");
}

TEST(ExportForm, SectionTogglesDeriveTheModeByOrder) {
  using S = ExportSection;
  auto sections = toggledSection(toggledSection(generalSections(), S::trends), S::trends);
  EXPECT_EQ(sections, generalSections());
  EXPECT_EQ(modeForSections(sections), ExportMode::general);

  sections = toggledSection(toggledSection(generalSections(), S::summary), S::summary);
  EXPECT_EQ(sections, (std::vector<S>{S::apps, S::categories, S::trends, S::summary}));
  EXPECT_EQ(modeForSections(sections), ExportMode::custom);

  sections = toggledSection(extensiveSections(), S::topDomains);
  EXPECT_EQ(sections.size(), 17u);
  EXPECT_EQ(modeForSections(sections), ExportMode::custom);
  sections = toggledSection(sections, S::topDomains);
  EXPECT_EQ(sections.back(), S::topDomains);
  EXPECT_EQ(modeForSections(sections), ExportMode::custom);  // same set, other order

  EXPECT_EQ(modeForSections(allExportSections()), ExportMode::extensive);
  EXPECT_EQ(modeForSections({}), ExportMode::custom);
}

TEST(ExportForm, AutomationSaveDecisions) {
  ExportAutomationFormState form;
  ExportAutomationFormState changed = form;
  changed.scheduleRange = RelativeDateRange::thisWeek;
  struct Case {
    const char* name;
    bool force;
    bool enableLive;
    std::optional<bool> liveValue;
    bool currentSwitch;
    std::optional<ExportAutomationFormState> hydrated;
    std::optional<bool> stored;
    AutomationSaveDecision expected;
  };
  const std::vector<Case> cases{
      {"scheduling turns the live export on",
       false,
       true,
       std::nullopt,
       false,
       form,
       false,
       {true, true}},
      {"the switch always saves", true, false, false, true, form, false, {true, false}},
      {"a changed form saves",
       false,
       false,
       std::nullopt,
       false,
       changed,
       std::nullopt,
       {true, false}},
      {"never hydrated saves",
       false,
       false,
       std::nullopt,
       false,
       std::nullopt,
       std::nullopt,
       {true, false}},
      {"unchanged, nothing stored, off",
       false,
       false,
       std::nullopt,
       false,
       form,
       std::nullopt,
       {false, false}},
      {"unchanged, nothing stored, on",
       false,
       false,
       std::nullopt,
       true,
       form,
       std::nullopt,
       {true, true}},
      {"unchanged, stored equal", false, false, std::nullopt, true, form, true, {false, true}},
      {"unchanged, stored differs", false, false, std::nullopt, true, form, false, {true, true}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decideAutomationSave(c.force, c.enableLive, c.liveValue, c.currentSwitch, c.hydrated,
                                   form, c.stored),
              c.expected)
        << c.name;
  }
}

TEST(ExportForm, SelectionTexts) {
  EXPECT_EQ(appsStatusText(0), "All apps included");
  EXPECT_EQ(appsStatusText(1), "1 app selected");
  EXPECT_EQ(appsStatusText(2), "2 apps selected");
  EXPECT_EQ(categoriesStatusText(0), "All categories included");
  EXPECT_EQ(categoriesStatusText(1), "1 category selected");
  EXPECT_EQ(categoriesStatusText(2), "2 categories selected");
  EXPECT_EQ(selectionSummary({"A", "B", "C"}), "A, B, C");
  EXPECT_EQ(selectionSummary({"A", "B", "C", "D"}), "A, B, C +1 more");
  EXPECT_EQ(selectionSummary({"A", "B", "C", "D", "E"}), "A, B, C +2 more");
}

TEST(ExportForm, PresetSymbolsByContent) {
  std::vector<std::string> symbols;
  for (const auto& preset : ExportFilterPreset::builtInPresets())
    symbols.push_back(builtInPresetSymbol(preset));
  EXPECT_EQ(symbols, (std::vector<std::string>{"briefcase", "clock", "sun.max", "timer", "timer"}));
  const ExportFilterPreset blank = blankPreset(ExportDate{});
  EXPECT_EQ(builtInPresetSymbol(blank), "line.3.horizontal.decrease.circle");
  EXPECT_FALSE(presetFiltersSomething(blank));
}

// MARK: - The export snapshot

class KnownApps final : public EmptyScreenTimeDataService {
 public:
  std::vector<AppUsageSummary> fetchTopApps(const FilterSnapshot& filters, int limit) override {
    asked = filters;
    askedLimit = limit;
    return {{"Mail", 10, 1}, {"Editor", 5, 1}, {"Browser", 3, 1}};
  }
  std::optional<FilterSnapshot> asked;
  int askedLimit = 0;
};

TEST(ExportFilterChoice, SnapshotTable) {
  FilterSnapshot global;
  global.startDate = sys_days{std::chrono::year{2026} / 3 / 1};
  global.endDate = sys_days{std::chrono::year{2026} / 3 / 8};
  global.selectedCategories = {"Global"};
  const Date customStart = sys_days{std::chrono::year{2026} / 3 / 5};

  const FilterSnapshot base = exportSnapshotBase(global, customStart, std::nullopt);
  EXPECT_EQ(base.startDate, customStart);
  EXPECT_EQ(base.endDate, global.endDate);  // the global end

  ExportFilterPreset include;
  include.selectedApps = {"Mail", "Editor"};
  include.selectedWeekdays = ExportFilterPreset::allDays();
  ExportFilterPreset exclude = include;
  exclude.appFilterMode = AppFilterMode::exclude;
  exclude.selectedApps = {"Mail"};

  KnownApps data;
  // Include: the preset names the apps, picked apps replace them.
  EXPECT_EQ(finishExportSnapshot(base, {include, {}, {}}, &data).selectedApps,
            (std::set<std::string>{"Mail", "Editor"}));
  EXPECT_EQ(finishExportSnapshot(base, {include, {"Browser"}, {}}, &data).selectedApps,
            std::set<std::string>{"Browser"});
  EXPECT_FALSE(data.asked);

  // Exclude without picked apps: every app with usage in the range, but those.
  auto excluded = finishExportSnapshot(base, {exclude, {}, {}}, &data);
  EXPECT_EQ(excluded.selectedApps, (std::set<std::string>{"Browser", "Editor"}));
  ASSERT_TRUE(data.asked);
  EXPECT_TRUE(data.asked->selectedCategories.empty());
  EXPECT_EQ(data.asked->startDate, customStart);
  EXPECT_GE(data.askedLimit, 1'000'000);

  // Exclude with picked apps: an excluded app stays out even when picked.
  excluded = finishExportSnapshot(base, {exclude, {"Mail", "Browser"}, {}}, &data);
  EXPECT_EQ(excluded.selectedApps, std::set<std::string>{"Browser"});

  // Categories replace the global ones; none keeps them.
  EXPECT_EQ(finishExportSnapshot(base, {std::nullopt, {}, {"Work"}}, &data).selectedCategories,
            std::set<std::string>{"Work"});
  EXPECT_EQ(finishExportSnapshot(base, {std::nullopt, {}, {}}, &data).selectedCategories,
            std::set<std::string>{"Global"});
}

// MARK: - Ordering of apps

TEST(AppDisplayOrder, SortsLikeFileNamesWithShortNames) {
  const AppShortName shortName = [](const QString& raw) {
    if (raw == QLatin1String("org.example.cached")) return QStringLiteral("Zulu");
    return QString::fromStdString(
        appDisplayName(AppNameDisplayMode::shortName, raw.toStdString(), {}, {}));
  };
  const QStringList apps{
      QStringLiteral("App 10"), QStringLiteral("beta"),  QStringLiteral("org.example.cached"),
      QStringLiteral("App 9"),  QStringLiteral("Alpha"), QStringLiteral("com.vendor.delta"),
      QStringLiteral("Other")};
  EXPECT_EQ(sortedByAppDisplayName(apps, shortName),
            (QStringList{QStringLiteral("Alpha"), QStringLiteral("App 9"), QStringLiteral("App 10"),
                         QStringLiteral("beta"), QStringLiteral("com.vendor.delta"),
                         QStringLiteral("Other"), QStringLiteral("org.example.cached")}));
}

// MARK: - Quick selects

class ZoneAndLocale {
 public:
  ZoneAndLocale(const char* zone, const char* locale)
      : m_zone(icu::TimeZone::createDefault()), m_locale(icu::Locale::getDefault()) {
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(zone));
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale(locale), status);
  }
  ~ZoneAndLocale() {
    icu::TimeZone::adoptDefault(m_zone);
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(m_locale, status);
  }

 private:
  icu::TimeZone* m_zone;
  icu::Locale m_locale;
};

// Local wall-clock time in Europe/Berlin: UTC+1 before 2026-03-29 02:00, UTC+2 after.
Date berlin(int day, int hour, int minute, int offset) {
  return sys_days{std::chrono::year{2026} / 3 / day} + hours{hour - offset} + minutes{minute};
}

TEST(ExportDateRange, QuickSelectsAcrossTheSpringChangeInBerlin) {
  ZoneAndLocale scope("Europe/Berlin", "de_DE");
  const LocalCalendar calendar;
  const Date now = berlin(31, 15, 30, 2);  // Tuesday
  struct Case {
    ExportQuickSelect select;
    Date start;
  };
  const std::vector<Case> cases{
      {ExportQuickSelect::today, berlin(31, 0, 0, 2)},
      {ExportQuickSelect::lastSevenDays, berlin(25, 0, 0, 1)},  // before the change: UTC+1
      {ExportQuickSelect::thisWeek, berlin(30, 0, 0, 2)},       // Monday
      {ExportQuickSelect::thisMonth, berlin(1, 0, 0, 1)},
      {ExportQuickSelect::thisYear, sys_days{std::chrono::year{2025} / 12 / 31} + hours{23}},
  };
  for (const auto& c : cases) {
    const auto range = quickSelectRange(c.select, now, calendar);
    EXPECT_EQ(range.start, c.start) << static_cast<int>(c.select);
    EXPECT_EQ(range.end, now);
  }
  // A picked end day ends at its last second, the 23-hour day included.
  EXPECT_EQ(pickedEndOfDay("2026-03-29", calendar), berlin(30, 0, 0, 2) - std::chrono::seconds(1));
  EXPECT_EQ(pickedStartOfDay("2026-03-29", calendar), berlin(29, 0, 0, 1));
}

TEST(ExportDateRange, ThisWeekStartsOnTheLocalesFirstDay) {
  const Date sunday = sys_days{std::chrono::year{2026} / 3 / 8} + hours{12};
  {
    ZoneAndLocale scope("UTC", "de_DE");
    EXPECT_EQ(quickSelectRange(ExportQuickSelect::thisWeek, sunday, LocalCalendar()).start,
              sys_days{std::chrono::year{2026} / 3 / 2});
  }
  {
    ZoneAndLocale scope("UTC", "en_US");
    EXPECT_EQ(quickSelectRange(ExportQuickSelect::thisWeek, sunday, LocalCalendar()).start,
              sys_days{std::chrono::year{2026} / 3 / 8});
  }
}

}  // namespace
}  // namespace kelvra
