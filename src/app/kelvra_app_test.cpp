#include "app/kelvra_app.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "store/empty_screen_time_data_service.h"

namespace kelvra {
namespace {

struct Fixture {
  Fixture() {
    clock.set(*calendar.dateFromComponents(2026, 5, 15, 14, 0, 0));
    filters = std::make_unique<GlobalFilterStore>(clock, calendar);
    ScreenEnvironment live{AppMode::live, std::make_shared<EmptyScreenTimeDataService>()};
    ScreenEnvironment demo{AppMode::demo, std::make_shared<EmptyScreenTimeDataService>()};
    KelvraApp::Hooks hooks;
    hooks.isApplicationActive = [] { return true; };
    hooks.applyVisibilityMode = [this](AppVisibilityMode mode) { applied.push_back(mode); };
    hooks.refreshIntervalChanged = [this] { ++intervalChanges; };
    app = std::make_unique<KelvraApp>(prefs, filters.get(), live, demo, hooks);
    app->services().addStartStep({"tracker", [this] { ++trackerStarts; }});
    app->services().addStopStep({"tracker", [this] { ++trackerStops; }});
  }
  std::vector<std::string> rawVisible() const {
    std::vector<std::string> out;
    for (auto d : app->visibleDestinations()) out.emplace_back(rawValue(d));
    return out;
  }
  LocalCalendar calendar{std::string("UTC")};
  ManualClock clock;
  std::shared_ptr<InMemoryPreferencesStore> prefs = std::make_shared<InMemoryPreferencesStore>();
  std::unique_ptr<GlobalFilterStore> filters;
  std::unique_ptr<KelvraApp> app;
  std::vector<AppVisibilityMode> applied;
  int intervalChanges = 0;
  int trackerStarts = 0;
  int trackerStops = 0;
};

TEST(KelvraAppTest, RootContentFollowsOnboardingAndDemo) {
  Fixture f;
  EXPECT_EQ(f.app->rootContent(), QStringLiteral("onboarding"));
  f.app->rootContentShown();
  EXPECT_EQ(f.trackerStarts, 1);  // services run during onboarding too

  f.app->startDemo();
  EXPECT_EQ(f.app->rootContent(), QStringLiteral("demo"));
  EXPECT_EQ(f.app->environment().mode, AppMode::demo);
  EXPECT_EQ(f.trackerStops, 1);
  EXPECT_FALSE(f.app->appServicesStarted());
  EXPECT_FALSE(f.prefs->contains("hasCompletedMacOnboarding"));

  f.app->exitDemo();
  EXPECT_EQ(f.app->rootContent(), QStringLiteral("onboarding"));
  EXPECT_EQ(f.trackerStarts, 2);

  f.prefs->setBool("hasCompletedMacOnboarding", true);
  QCoreApplication::processEvents();
  EXPECT_EQ(f.app->rootContent(), QStringLiteral("main"));
  f.app->terminate();
  EXPECT_EQ(f.trackerStops, 2);
}

TEST(KelvraAppTest, SidebarListsDestinationsByPreference) {
  Fixture f;
  EXPECT_EQ(f.rawVisible(), (std::vector<std::string>{"overview", "details", "projects", "rules", "blocking",
                                                       "webHistory", "reports", "export", "settings"}));
  f.prefs->setBool("inputTrackingEnabled", true);
  f.prefs->setBool("PaddoxTelemetryEnabled", true);  // the integration flag is off
  QCoreApplication::processEvents();
  const auto visible = f.rawVisible();
  EXPECT_EQ(visible[5], "webHistory");
  EXPECT_EQ(visible[6], "input");
  EXPECT_EQ(std::count(visible.begin(), visible.end(), "paddox"), 0);
  EXPECT_EQ(f.app->visibleSections().size(), 4);

  f.app->selectDestination(QStringLiteral("review"));
  EXPECT_EQ(f.app->resolvedDestination(), QStringLiteral("overview"));
  f.app->selectDestination(QStringLiteral("input"));
  EXPECT_EQ(f.app->resolvedDestination(), QStringLiteral("input"));
  f.prefs->setBool("inputTrackingEnabled", false);
  QCoreApplication::processEvents();
  EXPECT_EQ(f.app->resolvedDestination(), QStringLiteral("overview"));
  f.app->selectDestination(QStringLiteral("settings"));
  EXPECT_TRUE(f.app->fillsWindow(f.app->resolvedDestination()));
  EXPECT_FALSE(f.app->fillsWindow(QStringLiteral("overview")));
}

TEST(KelvraAppTest, PreferenceChangesReachTheirHandlers) {
  Fixture f;
  f.prefs->setString("dataSourceRefreshInterval", "30s");
  QCoreApplication::processEvents();
  EXPECT_EQ(f.intervalChanges, 0);  // services not started: nothing happens yet

  f.app->rootContentShown();
  f.prefs->setString("dataSourceRefreshInterval", "15m");
  QCoreApplication::processEvents();
  EXPECT_EQ(f.intervalChanges, 1);

  f.prefs->setString("appVisibilityMode", "hidden");
  f.prefs->setString("appVisibilityMode", "hidden");
  QCoreApplication::processEvents();
  ASSERT_EQ(f.applied.size(), 1u);
  EXPECT_EQ(f.applied[0], AppVisibilityMode::hidden);
  f.app->setVisibilityMode(QStringLiteral("sideways"));  // not a mode: ignored
  EXPECT_EQ(f.prefs->stringValue("appVisibilityMode"), "hidden");
}

TEST(KelvraAppTest, GranularityChangeMovesToItsCurrentPeriod) {
  Fixture f;
  f.filters->goToPreviousPeriod();
  f.app->selectGranularity(QStringLiteral("day"));  // same granularity still jumps
  EXPECT_EQ(f.filters->rangeLabel(), QStringLiteral("Today"));
  f.filters->goToPreviousPeriod();
  f.filters->setGranularity(QStringLiteral("month"));  // e.g. from the toolbar
  EXPECT_TRUE(f.filters->isAtCurrentPeriod());
  EXPECT_EQ(f.filters->rangeLabel(), QStringLiteral("Last 30 Days"));
}

}  // namespace
}  // namespace kelvra
