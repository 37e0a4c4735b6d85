#include "cursor_heatmap_model.h"

#include <gtest/gtest.h>

#include "input_ui_test_support.h"

namespace kelvra {
namespace {

using testing::FakeInputData;

class HeatmapTest : public ::testing::Test {
 protected:
  std::unique_ptr<CursorHeatmapModel> startModel() {
    auto model = std::make_unique<CursorHeatmapModel>();
    model->setContext(world.context.get());
    model->start();
    return model;
  }
  static bool settled(const CursorHeatmapModel& model) {
    return model.hasResult() && !model.isLoading();
  }

  testing::ScreenWorld world;
};

TEST_F(HeatmapTest, NoDataGivesScreenZeroAndNoPickers) {
  auto model = startModel();
  EXPECT_TRUE(model->isLoading());
  ASSERT_TRUE(testing::waitUntil([&] { return settled(*model); }));
  EXPECT_EQ(model->availableScreens(), std::vector<int>{0});
  EXPECT_FALSE(model->showsScreenPicker());
  EXPECT_FALSE(model->showsAppPicker());
  EXPECT_TRUE(model->isEmpty());
  EXPECT_EQ(world.data->calls("screens"), 1);
  EXPECT_EQ(world.data->calls("apps"), 1);
  EXPECT_EQ(world.data->calls("bins"), 1);
  EXPECT_EQ(world.data->calls("clicks"), 1);
}

TEST_F(HeatmapTest, SplitsPerScreenOnceAndTheScreenChoiceOnlyRedraws) {
  FakeInputData::Answers answers;
  answers.screens = {1, 2};
  answers.apps = {"org.gnome.Terminal", "firefox-esr"};
  answers.bins = {{1, 3, 4, 10}, {2, 5, 6, 20}, {2, 7, 6, 5}, {0, 1, 1, 3}};
  answers.clicks = {{100, 120, 1}, {2000, 300, 2}};
  world.data->set(answers);
  world.environment.monitorLayout =
      std::make_shared<platform::FakeMonitorLayout>(std::vector<platform::MonitorFrame>{
          {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, {1920, 0, 2560, 1440}});
  auto model = startModel();
  ASSERT_TRUE(testing::waitUntil([&] { return settled(*model); }));

  EXPECT_EQ(model->availableScreens(), (std::vector<int>{1, 2}));
  EXPECT_EQ(model->selectedScreenID(), 1) << "screen 0 is not among [1, 2]";
  EXPECT_TRUE(model->showsScreenPicker());
  EXPECT_TRUE(model->showsAppPicker());
  EXPECT_FALSE(model->isEmpty());
  auto scene = model->selectedScene();
  ASSERT_EQ(scene->bins.size(), 1u);
  EXPECT_EQ(scene->clicks.size(), 1u);
  EXPECT_EQ(scene->screenFrame, QRectF(0, 0, 1920, 1080));

  const int queries = static_cast<int>(world.data->callLog().size());
  model->pickScreen(2);
  scene = model->selectedScene();
  EXPECT_EQ(scene->bins.size(), 2u);
  EXPECT_EQ(scene->clicks.size(), 1u);
  EXPECT_EQ(scene->screenFrame, QRectF(1920, 0, 2560, 1440));
  EXPECT_EQ(static_cast<int>(world.data->callLog().size()), queries)
      << "choosing a screen costs no query";

  const auto options = model->screenOptions();
  ASSERT_EQ(options.size(), 2);
  EXPECT_EQ(options[0].title,
            QStringLiteral("Screen 2"));
  const auto apps = model->appOptions();
  ASSERT_EQ(apps.size(), 3);
  EXPECT_EQ(apps[0].title, QStringLiteral("All apps"));
  EXPECT_EQ(apps[1].title, QStringLiteral("Terminal"));
  EXPECT_EQ(apps[2].title,
            QStringLiteral("firefox-esr"));
}

TEST_F(HeatmapTest, TheAppChoiceReloadsWithItsFilter) {
  FakeInputData::Answers answers;
  answers.screens = {0};
  answers.apps = {"org.gnome.Terminal"};
  answers.bins = {{0, 1, 1, 4}};
  world.data->set(answers);
  auto model = startModel();
  ASSERT_TRUE(testing::waitUntil([&] { return settled(*model); }));
  EXPECT_EQ(world.data->lastBundle(), std::nullopt);

  model->pickApp(QStringLiteral("org.gnome.Terminal"));
  EXPECT_TRUE(model->isLoading());
  ASSERT_TRUE(
      testing::waitUntil([&] { return world.data->calls("bins") == 2 && !model->isLoading(); }));
  EXPECT_EQ(world.data->lastBundle(), std::optional<std::string>("org.gnome.Terminal"));

  // The app leaves the list: the filter stays and remains choosable.
  answers.apps = {};
  world.data->set(answers);
  world.filter.incrementRefreshToken();
  ASSERT_TRUE(
      testing::waitUntil([&] { return world.data->calls("bins") == 3 && !model->isLoading(); }));
  EXPECT_EQ(world.data->lastBundle(), std::optional<std::string>("org.gnome.Terminal"));
  EXPECT_TRUE(model->showsAppPicker());
  EXPECT_EQ(model->appOptions().size(), 2);

  model->pickApp(QString());
  ASSERT_TRUE(
      testing::waitUntil([&] { return world.data->calls("bins") == 4 && !model->isLoading(); }));
  EXPECT_EQ(world.data->lastBundle(), std::nullopt);
}

TEST_F(HeatmapTest, AFailureKeepsTheListsAndASupersededAnswerIsDropped) {
  FakeInputData::Answers first;
  first.screens = {0, 1};
  first.apps = {"firefox-esr"};
  first.bins = {{1, 2, 2, 9}};
  world.data->set(first);
  auto model = startModel();
  ASSERT_TRUE(testing::waitUntil([&] { return settled(*model); }));
  model->pickScreen(1);

  FakeInputData::Answers failing = first;
  failing.fails = true;
  world.data->set(failing);
  world.filter.incrementRefreshToken();
  ASSERT_TRUE(testing::waitUntil([&] { return !model->errorMessage().isEmpty(); }));
  EXPECT_EQ(model->errorMessage(),
            QStringLiteral("SQLite error for /data/input-tracking.db: database is locked\n\n"
                           "Verify the database file is valid and not corrupted."));
  EXPECT_EQ(model->availableScreens(), (std::vector<int>{0, 1}));
  EXPECT_EQ(model->availableBundleIDs(), std::vector<std::string>{"firefox-esr"});
  EXPECT_EQ(model->selectedScreenID(), 1);
  EXPECT_EQ(model->selectedScene()->bins.size(), 1u);

  // A load for an older range is held; the range moves on meanwhile.
  auto gate = std::make_shared<testing::Gate>();
  FakeInputData::Answers stale;
  stale.screens = {5};
  stale.bins = {{5, 1, 1, 1}};
  world.data->set(stale);
  world.data->holdAt(gate);
  world.filter.setRange(Date(std::chrono::seconds(1772000000)),
                        Date(std::chrono::seconds(1772086399)));
  ASSERT_TRUE(testing::waitUntil(
      [&] { return world.data->calls("clicks") == 3 && world.data->calls("apps") == 3; }));
  EXPECT_TRUE(model->errorMessage().isEmpty()) << "a new load clears the error";
  FakeInputData::Answers fresh;
  fresh.screens = {0, 3};
  fresh.bins = {{3, 1, 1, 7}};
  world.data->holdAt(nullptr);
  world.data->set(fresh);
  world.filter.setRange(Date(std::chrono::seconds(1772100000)),
                        Date(std::chrono::seconds(1772186399)));
  gate->open();
  ASSERT_TRUE(
      testing::waitUntil([&] { return world.data->calls("bins") == 4 && !model->isLoading(); }));
  EXPECT_EQ(model->availableScreens(), (std::vector<int>{0, 3})) << "the older answer never shows";
  EXPECT_EQ(model->selectedScreenID(), 0);
}

}  // namespace
}  // namespace kelvra
