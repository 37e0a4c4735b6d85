#include "categories/ui/kelvra_projects_view_model.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "categories/ui/categories_test_support.h"
#include "store/screen_time_data_error.h"

namespace kelvra {
namespace {

using testing::CategoryTestWorld;
using testing::startViewModel;
using testing::waitUntil;

const std::vector<AppUsageSummary> kApps = {
    {"org.gnome.Terminal", 1800, 3}, {"code", 600, 2}, {"Slack", 600, 4}, {"firefox-esr", 0, 1}};
const std::vector<AppCategoryMapping> kMappings = {
    {"org.gnome.Terminal", "Development"}, {"code", "Development"}, {"Slack", "Communication"}};

QStringList rowKeys(const ProjectTreeModel& tree) {
  QStringList keys;
  for (const ProjectTreeRow& row : tree.rows())
    keys.append(row.isCategory ? row.category : QStringLiteral("  ") + row.appName);
  return keys;
}

class ProjectsViewModelTest : public ::testing::Test {
 protected:
  ProjectsViewModelTest() { world.registry->add({"code", "Code Editor", "", {}, "", ""}); }

  std::unique_ptr<KelvraProjectsViewModel> loaded(std::vector<AppUsageSummary> apps = kApps,
                                                  std::vector<AppCategoryMapping> mappings = kMappings) {
    auto vm = startViewModel<KelvraProjectsViewModel>(world);
    world.answerLoad(std::move(apps), std::move(mappings));
    EXPECT_TRUE(waitUntil([&] { return !vm->isLoading(); }));
    return vm;
  }

  CategoryTestWorld world;
};

TEST_F(ProjectsViewModelTest, LoadsInTheProjectsScopeAndBuildsTheTreeAndPanel) {
  auto vm = startViewModel<KelvraProjectsViewModel>(world);
  EXPECT_TRUE(vm->showsProgress());
  auto apps = world.held->calls.next("fetchTopApps");
  ASSERT_TRUE(apps);
  EXPECT_EQ(apps->limit, 100);
  EXPECT_EQ(apps->scope->description(), "screen:projects");
  EXPECT_NE(apps->thread, std::this_thread::get_id());
  apps->answer(kApps);
  world.held->calls.next("fetchCategoryMappings")->answer(kMappings);
  ASSERT_TRUE(waitUntil([&] { return !vm->isLoading(); }));

  // Development 40 min of 50, Communication 10, Uncategorized 0.
  EXPECT_EQ(rowKeys(*vm->tree()), (QStringList{QStringLiteral("Development"), QStringLiteral("Communication"),
                                               QStringLiteral("Uncategorized")}));
  const ProjectTreeRow& development = vm->tree()->rows().at(0);
  EXPECT_EQ(development.countText, QStringLiteral("(2)"));
  EXPECT_EQ(development.durationText, QStringLiteral("40m"));
  EXPECT_EQ(development.shareText, QStringLiteral("80%"));
  EXPECT_DOUBLE_EQ(development.share, 0.8);
  EXPECT_TRUE(development.endsSection);
  EXPECT_EQ(vm->tree()->rows().at(2).shareText, QStringLiteral("0%"));

  EXPECT_EQ(vm->categoriesText(), QStringLiteral("3"));
  EXPECT_EQ(vm->totalAppsText(), QStringLiteral("4"));
  EXPECT_EQ(vm->totalTimeText(), QStringLiteral("50m"));
  EXPECT_EQ(vm->topProject(), QStringLiteral("Development"));
  EXPECT_EQ(vm->distribution().size(), 3);
  EXPECT_EQ(vm->suggestions(), (QStringList{QStringLiteral("Communication"), QStringLiteral("Development")}));
  EXPECT_EQ(vm->expandAllTitle(), QStringLiteral("Expand All"));
}

TEST_F(ProjectsViewModelTest, ExpandingShowsAppSharesOfTheirCategory) {
  auto vm = loaded();
  vm->toggleCategory(QStringLiteral("Development"));
  EXPECT_EQ(rowKeys(*vm->tree()),
            (QStringList{QStringLiteral("Development"), QStringLiteral("  org.gnome.Terminal"), QStringLiteral("  code"),
                         QStringLiteral("Communication"), QStringLiteral("Uncategorized")}));
  const auto& rows = vm->tree()->rows();
  EXPECT_EQ(rows.at(1).shareText, QStringLiteral("75%"));
  EXPECT_EQ(rows.at(2).shareText, QStringLiteral("25%"));
  EXPECT_FALSE(rows.at(0).endsSection);
  EXPECT_TRUE(rows.at(2).endsSection);

  // A zero-time category reads 0% for itself and its apps.
  vm->toggleCategory(QStringLiteral("Uncategorized"));
  EXPECT_EQ(vm->tree()->rows().last().appName, QStringLiteral("firefox-esr"));
  EXPECT_EQ(vm->tree()->rows().last().shareText, QStringLiteral("0%"));

  vm->toggleCategory(QStringLiteral("Development"));
  EXPECT_EQ(vm->tree()->rows().size(), 4);
}

TEST_F(ProjectsViewModelTest, SearchFiltersGroupsWithoutAQuery) {
  auto vm = loaded();
  vm->toggleCategory(QStringLiteral("Development"));
  QSignalSpy removed(vm->tree(), &QAbstractItemModel::rowsRemoved);
  vm->setSearchText(QStringLiteral("MUNI"));
  EXPECT_EQ(rowKeys(*vm->tree()), (QStringList{QStringLiteral("Communication")}));
  EXPECT_GE(removed.count(), 1);  // rows leave, the kept one stays

  // A text only a shown name holds finds nothing: code shows as "Code Editor".
  vm->setSearchText(QStringLiteral("Editor"));
  EXPECT_TRUE(vm->tree()->rows().isEmpty());

  // A stored name keeps its whole group, all apps shown.
  vm->setSearchText(QStringLiteral("CODE"));
  EXPECT_EQ(rowKeys(*vm->tree()), (QStringList{QStringLiteral("Development"), QStringLiteral("  org.gnome.Terminal"),
                                               QStringLiteral("  code")}));
  // The panel always shows the whole load.
  EXPECT_EQ(vm->categoriesText(), QStringLiteral("3"));

  vm->setSearchText(QString());
  EXPECT_EQ(vm->tree()->rows().size(), 5);
  EXPECT_EQ(world.held->calls.count("fetchTopApps"), 1);
}

TEST_F(ProjectsViewModelTest, ExpandAllCoversHiddenGroupsAndComparesCounts) {
  auto vm = loaded();
  vm->setSearchText(QStringLiteral("Slack"));
  vm->toggleCategory(QStringLiteral("Communication"));
  vm->toggleExpandAll();
  EXPECT_TRUE(vm->isExpanded(QStringLiteral("Development")));
  EXPECT_TRUE(vm->isExpanded(QStringLiteral("Uncategorized")));
  EXPECT_EQ(vm->expandAllTitle(), QStringLiteral("Collapse All"));
  vm->toggleExpandAll();
  EXPECT_FALSE(vm->isExpanded(QStringLiteral("Communication")));
  EXPECT_EQ(vm->expandAllTitle(), QStringLiteral("Expand All"));

  // Names of groups that are gone still count.
  vm->toggleCategory(QStringLiteral("Gone"));
  vm->toggleCategory(QStringLiteral("Development"));
  vm->toggleCategory(QStringLiteral("Communication"));
  EXPECT_EQ(vm->expandAllTitle(), QStringLiteral("Collapse All"));
}

TEST_F(ProjectsViewModelTest, AnEmptyPeriodShowsCollapseAllAndNoTopProject) {
  auto vm = loaded({}, kMappings);
  EXPECT_TRUE(vm->tree()->rows().isEmpty());
  EXPECT_EQ(vm->expandAllTitle(), QStringLiteral("Collapse All"));
  vm->toggleExpandAll();
  EXPECT_EQ(vm->expandAllTitle(), QStringLiteral("Collapse All"));
  EXPECT_FALSE(vm->hasGroups());
  EXPECT_EQ(vm->totalTimeText(), QStringLiteral("0m"));
  EXPECT_EQ(vm->totalAppsText(), QStringLiteral("0"));
  EXPECT_TRUE(vm->topProject().isEmpty());
}

TEST_F(ProjectsViewModelTest, ThePopoverPrefillsAndABlankCategoryNeverWrites) {
  auto vm = loaded();
  vm->beginEditing(QStringLiteral("Slack"));
  EXPECT_EQ(vm->editingApp(), QStringLiteral("Slack"));
  EXPECT_EQ(vm->editCategory(), QStringLiteral("Communication"));
  vm->beginEditing(QStringLiteral("firefox-esr"));
  EXPECT_EQ(vm->editCategory(), QString());
  EXPECT_FALSE(vm->canSave());
  vm->setEditCategory(QStringLiteral("  \n "));
  EXPECT_FALSE(vm->canSave());
  vm->saveMapping();
  EXPECT_EQ(vm->editingApp(), QStringLiteral("firefox-esr"));
  vm->setEditCategory(QStringLiteral("Research"));
  EXPECT_TRUE(vm->canSave());
  vm->endEditing();
  EXPECT_TRUE(vm->editingApp().isEmpty());
  QCoreApplication::processEvents();
  EXPECT_EQ(world.held->calls.count("setCategoryMapping"), 0);
  EXPECT_EQ(world.held->calls.count("removeCategoryMapping"), 0);
}

TEST_F(ProjectsViewModelTest, SaveClosesThePopoverAndRegroupsAfterTheReload) {
  auto vm = loaded();
  vm->beginEditing(QStringLiteral("firefox-esr"));
  vm->setEditCategory(QStringLiteral(" Research"));
  vm->saveMapping();
  auto write = world.held->calls.next("setCategoryMapping");
  ASSERT_TRUE(write);
  EXPECT_EQ(write->app, "firefox-esr ->  Research");  // as typed: the service trims
  EXPECT_EQ(write->scope->description(), "screen:projects");
  EXPECT_EQ(vm->editingApp(), QStringLiteral("firefox-esr"));  // open until it is written
  write->answer(true);

  auto mappings = kMappings;
  mappings.push_back({"firefox-esr", "Research"});
  world.answerLoad(kApps, mappings);
  ASSERT_TRUE(waitUntil([&] { return !vm->isLoading() && vm->tree()->rows().size() == 3; }));
  EXPECT_TRUE(vm->editingApp().isEmpty());
  EXPECT_EQ(rowKeys(*vm->tree()), (QStringList{QStringLiteral("Development"), QStringLiteral("Communication"),
                                               QStringLiteral("Research")}));
  // What was typed stays for the next popover to overwrite.
  EXPECT_EQ(vm->editCategory(), QStringLiteral(" Research"));
}

TEST_F(ProjectsViewModelTest, AFailedWriteKeepsThePopoverWithTheErrorAndStillReloads) {
  auto vm = loaded();
  vm->beginEditing(QStringLiteral("Slack"));
  vm->setEditCategory(QStringLiteral("Chat"));
  vm->saveMapping();
  world.held->calls.next("setCategoryMapping")
      ->fail(ScreenTimeDataError::sqlite("/data/category-mappings.db", "database is locked"));
  ASSERT_TRUE(waitUntil([&] { return !vm->editError().isEmpty(); }));
  EXPECT_EQ(vm->editingApp(), QStringLiteral("Slack"));
  EXPECT_EQ(vm->editError(),
            QStringLiteral("Could not save: SQLite error for /data/category-mappings.db: database is locked"));
  world.answerLoad(kApps, kMappings);
  ASSERT_TRUE(waitUntil([&] { return !vm->isLoading(); }));
  EXPECT_EQ(vm->editingApp(), QStringLiteral("Slack"));
  EXPECT_EQ(vm->editCategory(), QStringLiteral("Chat"));  // the reload keeps what was typed

  vm->removeMapping();
  auto removal = world.held->calls.next("removeCategoryMapping");
  EXPECT_EQ(removal->app, "Slack");
  removal->answer(true);
  world.answerLoad(kApps, {});
  ASSERT_TRUE(waitUntil([&] { return !vm->isLoading() && vm->editingApp().isEmpty(); }));
  EXPECT_TRUE(vm->editError().isEmpty());
}

TEST_F(ProjectsViewModelTest, OnlyTheNewestLoadIsShownAndEndsLoading) {
  auto vm = startViewModel<KelvraProjectsViewModel>(world);
  auto firstApps = world.held->calls.next("fetchTopApps");
  world.filter.shiftDays(-1);
  world.filter.incrementRefreshToken();
  firstApps->answer(kApps);
  world.held->calls.next("fetchCategoryMappings")->answer(kMappings);
  // The superseded load ends but is not shown; the newest one runs next.
  auto secondApps = world.held->calls.next("fetchTopApps");
  ASSERT_TRUE(secondApps);
  EXPECT_TRUE(vm->isLoading());
  EXPECT_TRUE(vm->tree()->rows().isEmpty());
  secondApps->answer(std::vector<AppUsageSummary>{{"Slack", 60, 1}});
  world.held->calls.next("fetchCategoryMappings")->answer(kMappings);
  ASSERT_TRUE(waitUntil([&] { return !vm->isLoading(); }));
  EXPECT_EQ(rowKeys(*vm->tree()), (QStringList{QStringLiteral("Communication")}));
  EXPECT_EQ(world.held->calls.count("fetchTopApps"), 2);
}

TEST_F(ProjectsViewModelTest, AFailedLoadShowsTheErrorAndEmptiesTheTree) {
  auto vm = loaded();
  world.filter.incrementRefreshToken();
  EXPECT_TRUE(vm->isReloading());
  EXPECT_EQ(vm->tree()->rows().size(), 3);  // a reload keeps what is shown
  world.held->calls.next("fetchTopApps")->fail(ScreenTimeDataError::permissionDenied("/data/screentime.db"));
  ASSERT_TRUE(waitUntil([&] { return vm->loadError() != nullptr; }));
  EXPECT_TRUE(vm->loadError()->isPermissionDenied());
  EXPECT_TRUE(vm->tree()->rows().isEmpty());
  EXPECT_EQ(vm->categoriesText(), QStringLiteral("0"));

  world.filter.shiftDays(-1);
  world.answerLoad(kApps, kMappings);
  ASSERT_TRUE(waitUntil([&] { return vm->loadError() == nullptr && !vm->isLoading(); }));
  EXPECT_EQ(vm->tree()->rows().size(), 3);
}

TEST_F(ProjectsViewModelTest, AWriteStartedBeforeTheScreenWentStillCompletes) {
  auto vm = loaded();
  vm->beginEditing(QStringLiteral("Slack"));
  vm->setEditCategory(QStringLiteral("Chat"));
  vm->saveMapping();
  auto write = world.held->calls.next("setCategoryMapping");
  EXPECT_EQ(world.context->pendingWork(), 1);
  vm.reset();
  write->answer(true);
  ASSERT_TRUE(waitUntil([&] { return world.context->pendingWork() == 0; }));
  EXPECT_EQ(world.held->calls.count("fetchTopApps"), 1);  // no reload for a screen that is gone
}

}  // namespace
}  // namespace kelvra
