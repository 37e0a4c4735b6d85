// What the projects and rules screens do with a load outside the query:
// grouping and counting on the worker, and a keystroke's search with the
// list models it updates on the main thread, over the 100 apps a load holds.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "categories/ui/kelvra_projects_view_model.h"
#include "categories/ui/kelvra_rules_view_model.h"

namespace {

using namespace kelvra;

const char* const kCategories[] = {"Development", "Communication", "Design",       "Browsing",
                                   "Entertainment", "Productivity", "Social Media", "Writing",
                                   "Games",       "Education",     "Finance",       "Utilities"};

std::vector<AppUsageSummary> apps() {
  std::vector<AppUsageSummary> list;
  for (int i = 0; i < 100; ++i)
    list.push_back({"org.example.App" + std::to_string(i), 360000.0 / (i + 1), 40 + i});
  return list;
}

// Two apps in three mapped, over twelve categories.
std::vector<AppCategoryMapping> mappings() {
  std::vector<AppCategoryMapping> list;
  for (int i = 0; i < 100; ++i) {
    if (i % 3 != 2) list.push_back({"org.example.App" + std::to_string(i), kCategories[i % 12]});
  }
  return list;
}

void BM_ProjectsContent100Apps(benchmark::State& state) {
  const auto topApps = apps();
  const auto stored = mappings();
  for (auto _ : state) benchmark::DoNotOptimize(makeProjectsContent(topApps, stored));
}
BENCHMARK(BM_ProjectsContent100Apps);

void BM_RulesContent100Apps(benchmark::State& state) {
  const auto topApps = apps();
  const auto stored = mappings();
  for (auto _ : state) benchmark::DoNotOptimize(makeRulesContent(topApps, stored));
}
BENCHMARK(BM_RulesContent100Apps);

// Typing "App1" and clearing it, every group open: the matches and the
// tree's rows (headers and apps) as the view model rebuilds them.
void BM_ProjectsSearchKeystroke(benchmark::State& state) {
  const ProjectsContent content = makeProjectsContent(apps(), mappings());
  ProjectTreeModel tree;
  const auto rowsFor = [&](const QString& text) {
    QList<ProjectTreeRow> rows;
    for (std::size_t index : categories::matchingGroups(content.groups, text)) {
      const CategoryGroup& group = content.groups[index];
      ProjectTreeRow header;
      header.category = QString::fromStdString(group.category);
      header.share = categories::shareOf(group.totalSeconds, content.totalSeconds);
      header.shareText = categories::percentText(header.share);
      rows.append(header);
      for (const AppUsageSummary& app : group.apps) {
        ProjectTreeRow row;
        row.isCategory = false;
        row.category = header.category;
        row.appName = QString::fromStdString(app.appName);
        row.share = categories::shareOf(app.totalSeconds, group.totalSeconds);
        row.shareText = categories::percentText(row.share);
        rows.append(row);
      }
    }
    return rows;
  };
  for (auto _ : state) {
    tree.setRows(rowsFor(QStringLiteral("App1")));
    tree.setRows(rowsFor(QString()));
  }
}
BENCHMARK(BM_ProjectsSearchKeystroke);

// Typing "design" (a category, in another case) and clearing it with the
// unmapped-only switch off: the matches and the table's rows.
void BM_RulesSearchKeystroke(benchmark::State& state) {
  const RulesContent content = makeRulesContent(apps(), mappings());
  RuleTableModel table;
  const auto rowsFor = [&](const QString& text) {
    QList<RuleTableRow> rows;
    for (std::size_t index : categories::matchingRules(content.topApps, content.lookup, false, text)) {
      RuleTableRow row;
      row.appName = QString::fromStdString(content.topApps[index].appName);
      rows.append(row);
    }
    return rows;
  };
  for (auto _ : state) {
    table.setRows(rowsFor(QStringLiteral("design")));
    table.setRows(rowsFor(QString()));
  }
}
BENCHMARK(BM_RulesSearchKeystroke);

}  // namespace
