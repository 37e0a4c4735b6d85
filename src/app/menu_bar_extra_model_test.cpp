#include "app/menu_bar_extra_model.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>
#include <mutex>
#include <stdexcept>

#include "base/log.h"
#include "store/empty_screen_time_data_service.h"
#include "tests/support/event_waits.h"

namespace kelvra {
namespace {

using kelvra::testing::waitUntil;

class FakeService : public EmptyScreenTimeDataService {
 public:
  TodaySummary fetchTodaySummary() override {
    std::lock_guard lock(mutex);
    scopes.push_back(describeScope(DataAccessContext::current()));
    if (failTotal) throw std::runtime_error("database is locked");
    TodaySummary summary;
    summary.todayTotalSeconds = total;
    return summary;
  }
  std::vector<AppUsageSummary> fetchTopApps(const FilterSnapshot& filters, int limit) override {
    std::lock_guard lock(mutex);
    lastFilter = filters;
    lastLimit = limit;
    return apps;
  }
  std::mutex mutex;
  std::vector<std::string> scopes;
  bool failTotal = false;
  double total = 7500;
  std::vector<AppUsageSummary> apps{{"org.gnome.Nautilus", 3600, 2}};
  FilterSnapshot lastFilter;
  int lastLimit = 0;
};

struct Fixture {
  Fixture() {
    clock.set(*calendar.dateFromComponents(2026, 5, 15, 14, 0, 0));
    model = std::make_unique<MenuBarExtraModel>(
        service, clock, calendar,
        [this](Clock::TimePoint) {
          if (failBlocks) throw std::runtime_error("blocking-rules.db is corrupt");
          return blocks;
        });
  }
  LocalCalendar calendar{std::string("UTC")};
  ManualClock clock;
  std::shared_ptr<FakeService> service = std::make_shared<FakeService>();
  std::vector<MenuBarActiveBlock> blocks{{"domain", "news.example", "", 600}, {"app", "gimp", "GIMP", 30}};
  bool failBlocks = false;
  std::unique_ptr<MenuBarExtraModel> model;
};

TEST(MenuBarExtraModelTest, LoadsTodayInItsScope) {
  Fixture f;
  EXPECT_TRUE(f.model->isLoading());
  EXPECT_FALSE(f.model->showsEmptyText());  // the spinner, not the empty text
  f.model->load(QStringLiteral("initial"));
  ASSERT_TRUE(waitUntil([&] { return !f.model->isLoading(); }));
  EXPECT_EQ(f.model->todayTotalText(), QStringLiteral("2h 5m"));
  ASSERT_EQ(f.model->topApps().size(), 1);
  EXPECT_EQ(f.model->topApps()[0].toMap()[QStringLiteral("appName")], QStringLiteral("org.gnome.Nautilus"));
  EXPECT_EQ(f.model->activeBlocks()[0].toMap()[QStringLiteral("icon")], QStringLiteral("globe"));
  EXPECT_EQ(f.model->activeBlocks()[0].toMap()[QStringLiteral("name")], QStringLiteral("news.example"));
  EXPECT_EQ(f.service->lastLimit, 5);
  EXPECT_EQ(f.calendar.formatTimestamp(f.service->lastFilter.startDate), "2026-05-15T00:00:00");
  EXPECT_EQ(f.service->scopes.at(0), "background:menu-bar");
}

TEST(MenuBarExtraModelTest, FailuresKeepWhatWasShown) {
  Fixture f;
  f.model->load(QStringLiteral("initial"));
  ASSERT_TRUE(waitUntil([&] { return !f.model->isLoading(); }));
  setLogSinkForTesting([](LogLevel, const std::string&) {});
  f.failBlocks = true;
  f.service->apps.clear();
  f.model->load(QStringLiteral("timer"));
  ASSERT_TRUE(waitUntil([&] { return !f.model->isLoading(); }));
  EXPECT_EQ(f.model->activeBlocks().size(), 2);  // kept, not "no active blocks"
  EXPECT_TRUE(f.model->showsEmptyText());

  f.service->failTotal = true;
  f.model->load(QStringLiteral("timer"));
  ASSERT_TRUE(waitUntil([&] { return !f.model->isLoading(); }));
  setLogSinkForTesting({});
  EXPECT_EQ(f.model->todayTotalText(), QStringLiteral("2h 5m"));
}

TEST(MenuBarExtraModelTest, SupersededLoadIsDropped) {
  Fixture f;
  f.model->load(QStringLiteral("timer"));
  f.service->total = 60;
  f.model->load(QStringLiteral("timer"));  // both run; only the later may land
  ASSERT_TRUE(waitUntil([&] { return !f.model->isLoading(); }));
  QElapsedTimer settle;
  settle.start();
  while (settle.elapsed() < 100) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  EXPECT_EQ(f.model->todayTotalText(), QStringLiteral("1m"));
}

}  // namespace
}  // namespace kelvra
