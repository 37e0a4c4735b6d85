#include "ui/screen/screen_context.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace kelvra {
namespace {

TEST(ScreenContextTest, NavigationAndEnvironmentFollowTheShell) {
  AppMode mode = AppMode::live;
  std::vector<NavigationDestination> visited;
  ScreenContext::Dependencies dependencies;
  dependencies.currentEnvironment = [&] {
    AppEnvironment environment;
    environment.mode = mode;
    return environment;
  };
  dependencies.navigate = [&](NavigationDestination destination) { visited.push_back(destination); };
  ScreenContext context(std::move(dependencies));
  QSignalSpy environmentChanged(&context, &ScreenContext::environmentChanged);

  context.navigate(QStringLiteral("details"));
  context.navigate(QStringLiteral("export"));
  context.navigate(QStringLiteral("nowhere"));
  EXPECT_EQ(visited, (std::vector<NavigationDestination>{NavigationDestination::details,
                                                          NavigationDestination::exportData}));

  EXPECT_FALSE(context.isDemo());
  const auto generation = context.environmentGeneration();
  mode = AppMode::demo;
  context.environmentDidChange();
  EXPECT_TRUE(context.isDemo());
  EXPECT_GT(context.environmentGeneration(), generation);
  EXPECT_EQ(environmentChanged.count(), 1);
}

TEST(ScreenContextTest, PreferencesKeepTheirTypesAndReportChangesOnTheMainThread) {
  auto preferences = std::make_shared<InMemoryPreferencesStore>();
  ScreenContext::Dependencies dependencies;
  dependencies.preferences = preferences;
  ScreenContext context(std::move(dependencies));

  context.setBoolPreference(QStringLiteral("inputTrackingEnabled"), true);
  context.setIntPreference(QStringLiteral("retentionDays"), 14);
  context.setStringPreference(QStringLiteral("appNameDisplayMode"), QStringLiteral("full"));
  EXPECT_EQ(preferences->boolValue("inputTrackingEnabled"), true);
  EXPECT_EQ(preferences->intValue("retentionDays"), 14);
  EXPECT_TRUE(context.boolPreference(QStringLiteral("inputTrackingEnabled")));
  EXPECT_EQ(context.numberPreference(QStringLiteral("retentionDays")), 14);
  // Another type under the key reads as the fallback.
  EXPECT_FALSE(context.boolPreference(QStringLiteral("appNameDisplayMode")));
  EXPECT_EQ(context.stringPreference(QStringLiteral("missing"), QStringLiteral("x")), QStringLiteral("x"));

  QObject receiver;
  int watchedChanges = 0;
  context.observePreference("watched", &receiver, [&] { ++watchedChanges; });
  context.setBoolPreference(QStringLiteral("watched"), true);
  context.setBoolPreference(QStringLiteral("other"), true);
  EXPECT_EQ(watchedChanges, 1);

  // A change made on a worker arrives on the main thread.
  std::optional<bool> onMainThread;
  context.observePreference("fromWorker", &receiver,
                            [&] { onMainThread = QThread::currentThread() == qApp->thread(); });
  std::unique_ptr<QThread> worker(QThread::create([&] { preferences->setBool("fromWorker", true); }));
  worker->start();
  worker->wait();
  EXPECT_FALSE(onMainThread.has_value());
  QCoreApplication::processEvents();
  EXPECT_EQ(onMainThread, true);
}

}  // namespace
}  // namespace kelvra
