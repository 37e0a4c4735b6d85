#include "categories/ui/kelvra_rules_view_model.h"

#include <gtest/gtest.h>

#include "categories/ui/categories_test_support.h"
#include "store/screen_time_data_error.h"

namespace kelvra {
namespace {

using testing::CategoryTestWorld;
using testing::startViewModel;
using testing::waitUntil;

const std::vector<AppUsageSummary> kApps = {
    {"org.gnome.Terminal", 3600, 3}, {"Slack", 1800, 4}, {"thunderbird", 900, 2}, {"code", 600, 1}};
const std::vector<AppCategoryMapping> kMappings = {
    {"Slack", "Communication"}, {"org.gnome.Terminal", "Development"}, {"idle.app", "Development"}};

QStringList shownApps(KelvraRulesViewModel& vm) {
  QStringList names;
  for (const RuleTableRow& row : vm.rows()->rows()) names.append(row.appName);
  return names;
}

QSet<QString> set(std::initializer_list<const char*> names) {
  QSet<QString> result;
  for (const char* name : names) result.insert(QString::fromUtf8(name));
  return result;
}

class RulesViewModelTest : public ::testing::Test {
 protected:
  std::unique_ptr<KelvraRulesViewModel> loaded(std::vector<AppUsageSummary> apps = kApps,
                                               std::vector<AppCategoryMapping> mappings = kMappings) {
    auto vm = startViewModel<KelvraRulesViewModel>(world);
    world.answerLoad(std::move(apps), std::move(mappings));
    EXPECT_TRUE(waitUntil([&] { return !vm->isLoading(); }));
    return vm;
  }

  // Answers the reload that follows a write.
  void reload(KelvraRulesViewModel& vm, std::vector<AppCategoryMapping> mappings) {
    world.answerLoad(kApps, std::move(mappings));
    ASSERT_TRUE(waitUntil([&] { return !vm.isLoading(); }));
  }

  CategoryTestWorld world;
};

TEST_F(RulesViewModelTest, RowsCategoriesAndThePanel) {
  auto vm = startViewModel<KelvraRulesViewModel>(world);
  auto apps = world.held->calls.next("fetchTopApps");
  EXPECT_EQ(apps->limit, 100);
  EXPECT_EQ(apps->scope->description(), "screen:rules");
  apps->answer(kApps);
  world.held->calls.next("fetchCategoryMappings")->answer(kMappings);
  ASSERT_TRUE(waitUntil([&] { return !vm->isLoading(); }));

  EXPECT_EQ(shownApps(*vm), (QStringList{QStringLiteral("org.gnome.Terminal"), QStringLiteral("Slack"),
                                         QStringLiteral("thunderbird"), QStringLiteral("code")}));
  const auto& rows = vm->rows()->rows();
  EXPECT_EQ(rows.at(0).category, QStringLiteral("Development"));
  EXPECT_EQ(rows.at(0).durationText, QStringLiteral("1h 0m"));
  EXPECT_TRUE(rows.at(2).category.isEmpty());
  EXPECT_EQ(vm->unmappedTitle(), QStringLiteral("Unmapped only (2)"));

  // The panel: every stored mapping counts per category; coverage only the
  // listed apps (the idle app's mapping does not).
  const auto categories = vm->categoryRows();
  ASSERT_EQ(categories.size(), 2);
  EXPECT_EQ(categories.at(0).name, QStringLiteral("Communication"));
  EXPECT_EQ(categories.at(1).countText, QStringLiteral("2 apps"));
  EXPECT_EQ(vm->coverageCountText(), QStringLiteral("2 / 4"));
  EXPECT_EQ(vm->coverageText(), QStringLiteral("50% coverage"));
  EXPECT_EQ(vm->coverageTone(), QStringLiteral("danger"));
  EXPECT_DOUBLE_EQ(vm->coverageFraction(), 0.5);
}

TEST_F(RulesViewModelTest, UnmappedOnlyAndSearchNarrowTheRowsButNotTheCount) {
  auto vm = loaded();
  vm->setShowUnmappedOnly(true);
  EXPECT_EQ(shownApps(*vm), (QStringList{QStringLiteral("thunderbird"), QStringLiteral("code")}));
  vm->setShowUnmappedOnly(false);
  vm->setSearchText(QStringLiteral("DEVELOP"));  // only the category holds it
  EXPECT_EQ(shownApps(*vm), (QStringList{QStringLiteral("org.gnome.Terminal")}));
  vm->setSearchText(QStringLiteral(" slack"));  // the blank counts
  EXPECT_TRUE(shownApps(*vm).isEmpty());
  EXPECT_EQ(vm->unmappedCount(), 2);
  vm->setSearchText(QString());
  EXPECT_EQ(shownApps(*vm).size(), 4);
  EXPECT_EQ(world.held->calls.count("fetchTopApps"), 1);
}

TEST_F(RulesViewModelTest, SelectionOutlivesTheSearchAndAssignMapsHiddenApps) {
  auto vm = loaded();
  vm->toggleSelection(QStringLiteral("thunderbird"));
  vm->setSearchText(QStringLiteral("code"));
  vm->toggleSelection(QStringLiteral("code"));
  EXPECT_EQ(vm->selectedCount(), 2);
  EXPECT_EQ(vm->selectedText(), QStringLiteral("2 selected"));
  EXPECT_FALSE(vm->canAssign());
  vm->assignSelected();
  vm->setBulkCategory(QStringLiteral(" \t"));
  vm->assignSelected();  // a blank text is no category: nothing is written
  QCoreApplication::processEvents();
  EXPECT_EQ(world.held->calls.count("setCategoryMapping"), 0);

  vm->setBulkCategory(QStringLiteral("Mail"));
  vm->assignSelected();
  auto first = world.held->calls.next("setCategoryMapping");
  EXPECT_EQ(first->app, "code -> Mail");
  EXPECT_EQ(first->scope->description(), "screen:rules");
  first->answer(true);
  auto second = world.held->calls.next("setCategoryMapping");
  EXPECT_EQ(second->app, "thunderbird -> Mail");
  second->answer(true);
  auto mappings = kMappings;
  mappings.push_back({"code", "Mail"});
  mappings.push_back({"thunderbird", "Mail"});
  reload(*vm, mappings);
  EXPECT_EQ(vm->selectedCount(), 0);
  EXPECT_TRUE(vm->bulkCategory().isEmpty());
  EXPECT_EQ(vm->unmappedCount(), 0);
  EXPECT_EQ(vm->rows()->rows().at(0).category, QStringLiteral("Mail"));  // "code", still searched
}

TEST_F(RulesViewModelTest, SelectAllComparesCountsAndTicksTheShownRows) {
  auto vm = loaded();
  vm->toggleSelection(QStringLiteral("org.gnome.Terminal"));
  vm->toggleSelection(QStringLiteral("Slack"));
  vm->setShowUnmappedOnly(true);  // two other apps shown
  EXPECT_TRUE(vm->allSelected());
  vm->toggleSelectAll();
  EXPECT_EQ(vm->selectedCount(), 0);
  vm->toggleSelectAll();
  EXPECT_EQ(vm->selectedApps(), set({"thunderbird", "code"}));
  EXPECT_TRUE(vm->rows()->rows().at(0).isSelected);

  // No rows and a selection: the box empties it.
  vm->setSearchText(QStringLiteral("nothing"));
  EXPECT_FALSE(vm->allSelected());
  vm->toggleSelectAll();
  EXPECT_EQ(vm->selectedCount(), 0);

  // A suggestion fills the bulk text while nothing is ticked; "Clear" keeps it.
  vm->chooseSuggestion(QStringLiteral("Social Media"));
  vm->toggleSelection(QStringLiteral("code"));
  vm->clearSelection();
  EXPECT_EQ(vm->bulkCategory(), QStringLiteral("Social Media"));
}

TEST_F(RulesViewModelTest, TheInlineEditorCommitsAndFailsInPlace) {
  auto vm = loaded();
  vm->beginEditing(QStringLiteral("Slack"));
  EXPECT_EQ(vm->editCategory(), QStringLiteral("Communication"));
  vm->beginEditing(QStringLiteral("code"));  // moves the editor
  EXPECT_EQ(vm->editingRule(), QStringLiteral("code"));
  EXPECT_TRUE(vm->editCategory().isEmpty());
  vm->commitEditing();  // empty: the editor stays, nothing is written
  EXPECT_EQ(vm->editingRule(), QStringLiteral("code"));

  vm->setEditCategory(QStringLiteral("Editors"));
  vm->commitEditing();
  world.held->calls.next("setCategoryMapping")->fail(std::runtime_error("disk full"));
  ASSERT_TRUE(waitUntil([&] { return !vm->editError().isEmpty(); }));
  EXPECT_EQ(vm->editingRule(), QStringLiteral("code"));
  EXPECT_EQ(vm->editError(), QStringLiteral("Could not save: disk full"));
  reload(*vm, kMappings);
  EXPECT_EQ(vm->editCategory(), QStringLiteral("Editors"));

  vm->commitEditing();
  auto write = world.held->calls.next("setCategoryMapping");
  EXPECT_EQ(write->app, "code -> Editors");
  write->answer(true);
  auto mappings = kMappings;
  mappings.push_back({"code", "Editors"});
  reload(*vm, mappings);
  EXPECT_TRUE(vm->editingRule().isEmpty());
  EXPECT_EQ(vm->rows()->rows().at(3).category, QStringLiteral("Editors"));

  vm->beginEditing(QStringLiteral("Slack"));
  vm->cancelEditing();
  EXPECT_TRUE(vm->editingRule().isEmpty());
}

TEST_F(RulesViewModelTest, TrashRemovesOnlyMappedAppsAndReportsAFailure) {
  auto vm = loaded();
  vm->removeMapping(QStringLiteral("code"));  // unmapped: no trash, nothing to do
  vm->removeMapping(QStringLiteral("Slack"));
  auto removal = world.held->calls.next("removeCategoryMapping");
  EXPECT_EQ(removal->app, "Slack");
  EXPECT_EQ(world.held->calls.count("removeCategoryMapping"), 1);
  removal->fail(ScreenTimeDataError::sqlite("/data/category-mappings.db", "database is locked"));
  ASSERT_TRUE(waitUntil([&] { return !vm->actionError().isEmpty(); }));
  EXPECT_EQ(vm->actionError(), QStringLiteral("Could not remove the category of Slack: SQLite error for "
                                              "/data/category-mappings.db: database is locked"));
  reload(*vm, kMappings);
  EXPECT_FALSE(vm->actionError().isEmpty());  // until the next action
  vm->toggleSelection(QStringLiteral("code"));
  EXPECT_TRUE(vm->actionError().isEmpty());
}

TEST_F(RulesViewModelTest, ABulkAssignmentWithOneFailureKeepsThatAppTicked) {
  auto vm = loaded();
  vm->toggleSelection(QStringLiteral("code"));
  vm->toggleSelection(QStringLiteral("thunderbird"));
  vm->setBulkCategory(QStringLiteral("Work"));
  vm->assignSelected();
  world.held->calls.next("setCategoryMapping")->fail(std::runtime_error("database is locked"));
  world.held->calls.next("setCategoryMapping")->answer(true);
  ASSERT_TRUE(waitUntil([&] { return !vm->actionError().isEmpty(); }));
  EXPECT_EQ(vm->actionError(), QStringLiteral("Could not assign 1 of 2 apps: database is locked"));
  EXPECT_EQ(vm->selectedApps(), set({"code"}));
  EXPECT_EQ(vm->bulkCategory(), QStringLiteral("Work"));
  reload(*vm, kMappings);
  EXPECT_EQ(vm->selectedApps(), set({"code"}));
}

TEST_F(RulesViewModelTest, OnlyTheNewestLoadIsShownAndAFailureKeepsTheLists) {
  auto vm = loaded();
  world.filter.incrementRefreshToken();
  auto stale = world.held->calls.next("fetchTopApps");
  world.filter.shiftDays(-7);
  stale->answer(std::vector<AppUsageSummary>{{"stale", 1, 1}});
  world.held->calls.next("fetchCategoryMappings")->answer(std::vector<AppCategoryMapping>{});
  auto newest = world.held->calls.next("fetchTopApps");
  ASSERT_TRUE(newest);
  EXPECT_TRUE(vm->isReloading());
  EXPECT_EQ(shownApps(*vm).size(), 4);  // the stale answer was dropped
  newest->answer(std::vector<AppUsageSummary>{{"Slack", 60, 1}});
  world.held->calls.next("fetchCategoryMappings")->fail(std::runtime_error("locked"));
  ASSERT_TRUE(waitUntil([&] { return vm->loadError() != nullptr; }));
  EXPECT_FALSE(vm->isLoading());
  // Never new apps beside old mappings: the lists stay as they were.
  EXPECT_EQ(shownApps(*vm).size(), 4);
  EXPECT_EQ(vm->unmappedCount(), 2);
}

}  // namespace
}  // namespace kelvra
