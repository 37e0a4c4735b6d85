#include "ui/screen/screen_context.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include "platform/desktop/fake/fake_clipboard.h"
#include "platform/desktop/fake/fake_file_revealer.h"
#include "platform/desktop/fake/fake_folder_chooser.h"
#include "platform/desktop/fake/fake_url_opener.h"
#include "ui/screen/pending_work_hold.h"

#include <optional>
#include <tuple>
#include <vector>

namespace kelvra {
namespace {

TEST(ScreenContextTest, NavigationAndEnvironmentFollowTheShell) {
  AppMode mode = AppMode::live;
  std::vector<NavigationDestination> visited;
  ScreenContext::Dependencies dependencies;
  dependencies.currentEnvironment = [&] {
    ScreenEnvironment environment;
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

// QML's work outside the load runners counts while it is held, on the
// context it is held on, and no longer once the hold is gone.
TEST(ScreenContextTest, APendingWorkHoldCountsWhileHeld) {
  ScreenContext first({});
  ScreenContext second({});
  {
    PendingWorkHold hold;
    hold.setHeld(true);
    EXPECT_EQ(first.pendingWork(), 0) << "no context yet";
    hold.setContext(&first);
    EXPECT_EQ(first.pendingWork(), 1);
    hold.setHeld(true);
    EXPECT_EQ(first.pendingWork(), 1);
    hold.setContext(&second);
    EXPECT_EQ(first.pendingWork(), 0);
    EXPECT_EQ(second.pendingWork(), 1);
    hold.setHeld(false);
    EXPECT_EQ(second.pendingWork(), 0);
    hold.setHeld(true);
    EXPECT_EQ(second.pendingWork(), 1);
  }
  EXPECT_EQ(second.pendingWork(), 0);
}

// Each screen finds its own services by type; copies of the context's
// dependencies (the onboarding previews) share the same objects.
TEST(ScreenContextTest, ScreenServicesAreFoundByTheirType) {
  struct ExportLike {
    int value = 0;
  };
  struct BlockingLike {};
  ScreenContext::Dependencies dependencies;
  const auto services = std::make_shared<ExportLike>(ExportLike{7});
  dependencies.screenServices.add(services);
  ScreenContext::Dependencies copy = dependencies;
  ScreenContext context(std::move(dependencies));
  ScreenContext preview(std::move(copy));

  EXPECT_EQ(context.screenServices<ExportLike>(), services);
  EXPECT_EQ(preview.screenServices<ExportLike>(), services);
  EXPECT_EQ(context.screenServices<BlockingLike>(), nullptr);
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

TEST(ScreenContextTest, TheDesktopPiecesAnswerScreensInTheirTerms) {
  auto clipboard = std::make_shared<platform::FakeClipboard>();
  auto opener = std::make_shared<platform::FakeUrlOpener>();
  auto revealer = std::make_shared<platform::FakeFileRevealer>();
  auto chooser = std::make_shared<platform::FakeFolderChooser>();
  ScreenContext::Dependencies dependencies;
  dependencies.clipboard = clipboard;
  dependencies.urlOpener = opener;
  dependencies.fileRevealer = revealer;
  dependencies.folderChooser = chooser;
  ScreenContext context(std::move(dependencies));

  context.copyToClipboard(QStringLiteral("kelvra daemon --bridge"));
  EXPECT_EQ(clipboard->copies, std::vector<QString>{QStringLiteral("kelvra daemon --bridge")});

  EXPECT_EQ(context.openUrl(QStringLiteral("https://example.com/page")), QString());
  EXPECT_FALSE(context.openUrl(QStringLiteral("file:///etc/passwd")).isEmpty());
  EXPECT_FALSE(context.openUrl(QStringLiteral("javascript:alert(1)")).isEmpty());
  EXPECT_EQ(opener->opened.size(), 1u);

  context.revealFile(QStringLiteral("/home/ann/Downloads/report.csv"));
  ASSERT_EQ(revealer->requests.size(), 1u);

  std::vector<std::tuple<int, QString, QString>> finished;
  QObject::connect(&context, &ScreenContext::folderChoiceFinished,
                   [&](int request, const QString& status, const QString& path, const QString&) {
                     finished.emplace_back(request, status, path);
                   });
  const int first = context.chooseFolder(QStringLiteral("Export Folder"), QStringLiteral("Choose"), QString());
  const int second = context.chooseFolder(QStringLiteral("Export Folder"), QStringLiteral("Choose"), QString());
  EXPECT_NE(first, second);
  chooser->finish({platform::FolderChoiceStatus::chosen, QStringLiteral("/home/ann/Exports"), {}});
  chooser->finish({platform::FolderChoiceStatus::noPortal, {}, {}});
  ASSERT_EQ(finished.size(), 2u);
  EXPECT_EQ(finished[0], std::make_tuple(first, QStringLiteral("chosen"), QStringLiteral("/home/ann/Exports")));
  EXPECT_EQ(std::get<1>(finished[1]), QStringLiteral("noPortal"));
}

}  // namespace
}  // namespace kelvra
