#include "categories/ui/category_screen_figures.h"

#include <gtest/gtest.h>

namespace kelvra::categories {
namespace {

std::vector<std::string> categoriesOf(const std::vector<CategoryGroup>& groups) {
  std::vector<std::string> names;
  for (const CategoryGroup& group : groups) names.push_back(group.category);
  return names;
}

std::vector<std::string> appsOf(const CategoryGroup& group) {
  std::vector<std::string> names;
  for (const AppUsageSummary& app : group.apps) names.push_back(app.appName);
  return names;
}

TEST(ProjectGrouping, GroupsByExactNameLargestFirstWithFirstAppOrderForTies) {
  const std::vector<AppUsageSummary> apps = {
      {"org.gnome.Terminal", 1800, 1}, {"Slack", 600, 1},     {"gimp", 600, 1},
      {"Figma", 300, 1},               {"figma-linux", 300, 1}, {"firefox", 0, 1},
  };
  const std::vector<AppCategoryMapping> mappings = {
      {"org.gnome.Terminal", "Development"},
      {"Slack", "Chat"},
      {"gimp", "Uncategorized"},  // joins the apps without a mapping
      {"Figma", "Design"},
      {"figma-linux", "design"},  // another case: another group
      {"org.gnome.Terminal", "Ignored"},  // a repeated name keeps its first row
  };
  const auto groups = groupProjects(apps, mappings);
  // Chat and Uncategorized tie at 600 s, Design and design at 300 s: the
  // group whose first app comes first in the list goes first.
  EXPECT_EQ(categoriesOf(groups),
            (std::vector<std::string>{"Development", "Chat", "Uncategorized", "Design", "design"}));
  EXPECT_EQ(appsOf(groups[2]), (std::vector<std::string>{"gimp", "firefox"}));
  EXPECT_DOUBLE_EQ(groups[2].totalSeconds, 600);
  EXPECT_TRUE(groupProjects({}, mappings).empty());
}

TEST(ProjectGrouping, SharesOfTheLoadedTotal) {
  // 30 and 10 minutes: 75% and 25%; nothing loaded reads 0%.
  const double total = 40 * 60;
  EXPECT_EQ(percentText(shareOf(30 * 60, total)), QStringLiteral("75%"));
  EXPECT_EQ(percentText(shareOf(10 * 60, total)), QStringLiteral("25%"));
  EXPECT_DOUBLE_EQ(shareOf(30 * 60, total), 0.75);
  EXPECT_EQ(percentText(shareOf(0, 0)), QStringLiteral("0%"));
  EXPECT_EQ(percentText(shareOf(5, 0)), QStringLiteral("0%"));
  EXPECT_EQ(percentText(2.0 / 3), QStringLiteral("67%"));
}

TEST(ProjectSearch, MatchesCategoriesAndStoredNamesIgnoringCase) {
  const std::vector<CategoryGroup> groups = {
      {"Development", {{"org.gnome.Terminal", 60, 1}, {"code", 30, 1}}, 90},
      {"Communication", {{"org.gnome.Fractal", 60, 1}}, 60},
  };
  struct Case {
    QString text;
    std::vector<std::size_t> shown;
  };
  const std::vector<Case> cases = {
      {QString(), {0, 1}},
      {QStringLiteral("VELOP"), {0}},            // part of a category, other case
      {QStringLiteral("gnome"), {0, 1}},         // stored app names
      {QStringLiteral("Terminal"), {0}},
      {QStringLiteral("Fractal chat"), {}},      // no part matches
      {QStringLiteral(" Development"), {}},      // the blank counts
      {QStringLiteral("Files"), {}},             // a shown name only
  };
  for (const Case& c : cases) EXPECT_EQ(matchingGroups(groups, c.text), c.shown) << c.text.toStdString();
}

TEST(RuleSearch, UnmappedOnlyAndCategoryTextCombine) {
  const std::vector<AppUsageSummary> apps = {
      {"org.gnome.Terminal", 60, 1}, {"Slack", 50, 1}, {"thunderbird", 40, 1}};
  const CategoryLookup lookup = makeCategoryLookup({{"Slack", "Communication"}});
  struct Case {
    bool unmappedOnly;
    QString text;
    std::vector<std::size_t> shown;
  };
  const std::vector<Case> cases = {
      {false, QString(), {0, 1, 2}},
      {true, QString(), {0, 2}},
      {false, QStringLiteral("COMMUNI"), {1}},  // only the category holds it
      {false, QStringLiteral(" communication"), {}},
      {false, QStringLiteral("e"), {0, 2}},     // names only: Slack's category has no "e"
      {true, QStringLiteral("gnome"), {0}},
      {true, QStringLiteral("communication"), {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(matchingRules(apps, lookup, c.unmappedOnly, c.text), c.shown)
        << c.unmappedOnly << " " << c.text.toStdString();
  }
}

TEST(CategoryTexts, DistinctCategoriesInCodePointOrderAndBlankChecks) {
  const std::vector<AppCategoryMapping> mappings = {
      {"a", "browsing"}, {"b", "Writing"}, {"c", "Design"}, {"d", "Design"}, {"e", "\u00c9crire"}};
  EXPECT_EQ(distinctCategories(mappings),
            (QStringList{QStringLiteral("Design"), QStringLiteral("Writing"), QStringLiteral("browsing"),
                         QStringLiteral("\u00c9crire")}));
  EXPECT_TRUE(isBlankCategory(QString()));
  EXPECT_TRUE(isBlankCategory(QStringLiteral("  \n\t ")));
  EXPECT_TRUE(isBlankCategory(QStringLiteral("\u00a0\u2003")));
  EXPECT_FALSE(isBlankCategory(QStringLiteral(" Design ")));
}

TEST(ProjectPanel, StatsAndTheEightLargestGroups) {
  std::vector<CategoryGroup> groups;
  for (int i = 0; i < 12; ++i) groups.push_back({"C" + std::to_string(i), {{"app", 60.0 * (12 - i), 1}}, 60.0 * (12 - i)});
  const ProjectStats stats = projectStats(groups, 30, 4 * 3600 + 5 * 60);
  EXPECT_EQ(stats.categoriesText, QStringLiteral("12"));
  EXPECT_EQ(stats.totalAppsText, QStringLiteral("30"));
  EXPECT_EQ(stats.totalTimeText, QStringLiteral("4h 5m"));
  EXPECT_EQ(stats.topProject, QStringLiteral("C0"));
  const QList<kit::ChartBar> ring = projectDistribution(groups);
  EXPECT_EQ(ring.size(), 8);
  EXPECT_EQ(ring.back().name, QStringLiteral("C7"));
  EXPECT_EQ(ring.back().colorName, QStringLiteral("C7"));
  EXPECT_EQ(ring.front().valueLabel, QStringLiteral("12m"));
  EXPECT_EQ(ring.front().tooltipValue, QStringLiteral("12m"));

  const ProjectStats empty = projectStats({}, 0, 0);
  EXPECT_EQ(empty.categoriesText, QStringLiteral("0"));
  EXPECT_EQ(empty.totalAppsText, QStringLiteral("0"));
  EXPECT_EQ(empty.totalTimeText, QStringLiteral("0m"));
  EXPECT_TRUE(empty.topProject.isEmpty());
  EXPECT_TRUE(projectDistribution({}).isEmpty());
}

TEST(RulesPanel, CoverageTonesAndCounts) {
  struct Case {
    int mapped;
    int total;
    const char* percent;
    const char* tone;
  };
  const std::vector<Case> cases = {
      {4, 5, "80% coverage", "warning"},  // positive needs more than 80
      {5, 6, "83% coverage", "positive"},
      {1, 2, "50% coverage", "danger"},
      {0, 0, "0% coverage", "danger"},
      {2, 3, "67% coverage", "warning"},
      {51, 100, "51% coverage", "warning"},
  };
  for (const Case& c : cases) {
    std::vector<AppUsageSummary> apps;
    std::vector<AppCategoryMapping> mappings = {{"ran elsewhere", "Other"}};  // never counts
    for (int i = 0; i < c.total; ++i) {
      apps.push_back({"app" + std::to_string(i), 60, 1});
      if (i < c.mapped) mappings.push_back({"app" + std::to_string(i), "Work"});
    }
    const Coverage result = coverage(apps, makeCategoryLookup(mappings));
    EXPECT_EQ(result.percentText, QString::fromUtf8(c.percent)) << c.mapped << "/" << c.total;
    EXPECT_EQ(result.tone, QString::fromUtf8(c.tone)) << c.mapped << "/" << c.total;
    EXPECT_EQ(result.countText, QString::number(c.mapped) + QStringLiteral(" / ") + QString::number(c.total));
  }
  // A mapping under another case of the name does not map the app.
  EXPECT_EQ(coverage({{"Slack", 1, 1}}, makeCategoryLookup({{"slack", "Chat"}})).mapped, 0);
}

TEST(RulesPanel, CategoryRowsCountEveryStoredMapping) {
  const auto rows = categoryCountRows(
      {{"a", "browsing"}, {"b", "Writing"}, {"c", "Design"}, {"d", "Design"}, {"e", "Design"}});
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].name, QStringLiteral("Design"));
  EXPECT_EQ(rows[0].countText, QStringLiteral("3 apps"));
  EXPECT_EQ(rows[1].name, QStringLiteral("Writing"));
  EXPECT_EQ(rows[2].name, QStringLiteral("browsing"));
  EXPECT_EQ(rows[2].countText, QStringLiteral("1 apps"));
  EXPECT_EQ(suggestedCategories().size(), 8);
  EXPECT_EQ(suggestedCategories().at(6), QStringLiteral("Social Media"));
}

}  // namespace
}  // namespace kelvra::categories
