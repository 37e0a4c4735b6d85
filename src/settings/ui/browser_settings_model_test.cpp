#include "settings/ui/browser_settings_model.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <atomic>
#include <mutex>

#include "settings/ui/settings_ui_test_support.h"

namespace kelvra::settings {
namespace {

using testing::TestWorld;
using testing::waitUntil;
using web_history::BrowserSource;

// Answers the installed-browser check from a script, one answer per call;
// the first call can be held back until released.
struct InstalledScript {
  std::mutex mutex;
  std::vector<std::vector<BrowserSource>> answers;
  int calls = 0;
  std::atomic<bool> holdFirst{false};

  BrowserSettingsModel::Dependencies dependencies() {
    BrowserSettingsModel::Dependencies dependencies;
    dependencies.availableBrowsers = [this] {
      int call;
      {
        std::lock_guard lock(mutex);
        call = calls++;
      }
      while (call == 0 && holdFirst) QThread::msleep(1);
      std::lock_guard lock(mutex);
      return answers[std::min<size_t>(size_t(call), answers.size() - 1)];
    };
    dependencies.archivePath = [] {
      return std::filesystem::path("/home/a/.local/share/kelvra/web-history.db");
    };
    dependencies.home = [] { return std::filesystem::path("/home/a"); };
    return dependencies;
  }
};

struct Row {
  std::string source;
  bool installed;
  bool enabled;
  std::string status = {};
  friend bool operator==(const Row&, const Row&) = default;
};

std::vector<Row> rowsOf(BrowserSettingsModel& model) {
  std::vector<Row> rows;
  auto* list = model.rows();
  for (int i = 0; i < list->rowCount(); ++i) {
    const auto index = list->index(i);
    rows.push_back(
        {list->data(index, BrowserTrackingRowsModel::SourceRole).toString().toStdString(),
         list->data(index, BrowserTrackingRowsModel::InstalledRole).toBool(),
         list->data(index, BrowserTrackingRowsModel::EnabledRole).toBool(),
         list->data(index, BrowserTrackingRowsModel::StatusRole).toString().toStdString()});
  }
  return rows;
}

TEST(BrowserSettingsModelTest, RowsAndCountsFollowInstallAndSwitches) {
  TestWorld world;
  InstalledScript script;
  script.answers = {{BrowserSource::all, BrowserSource::chromium, BrowserSource::firefox}};
  world.preferences->setBool("browser.firefox.enabled", false);
  world.preferences->setBool("browser.vivaldi.enabled", true);
  auto dependencies = script.dependencies();
  // Chrome and Firefox ESR are installed; Chrome has never been started.
  dependencies.isInstalledApplication = [](const std::string& id) {
    return id == "google-chrome" || id == "firefox-esr";
  };
  BrowserSettingsModel model(dependencies);
  model.setContext(world.context.get());
  // Before the first answer: the six Linux browsers, none installed.
  EXPECT_EQ(model.countsLine(), QStringLiteral("0 of 0 installed browsers enabled for tracking"));
  EXPECT_EQ(model.archiveLocationNote(),
            QStringLiteral("Stored only at ~/.local/share/kelvra/web-history.db."));

  model.refreshInstalledBrowsers();
  ASSERT_TRUE(waitUntil([&] { return model.installedCount() == 2; }));
  EXPECT_EQ(rowsOf(model), (std::vector<Row>{{"firefox", true, false, "Tracking disabled"},
                                             {"chromium", true, true, "Tracking enabled"},
                                             {"chrome", false, true, "No profile yet"},
                                             {"brave", false, true, "Not installed"},
                                             {"edge", false, true, "Not installed"},
                                             {"vivaldi", false, true, "Not installed"}}));
  EXPECT_EQ(model.rows()->data(model.rows()->index(1), BrowserTrackingRowsModel::NameRole), QStringLiteral("Chromium"));
  // Chrome's card shows it installed: the line counts it and says why it is
  // not tracked.
  EXPECT_EQ(model.countsLine(),
            QStringLiteral("1 of 3 installed browsers enabled for tracking; 1 has no profile yet"));
  EXPECT_EQ(model.statusValue(), QStringLiteral("1 enabled"));

  QSignalSpy changed(model.rows(), &QAbstractItemModel::dataChanged);
  model.setBrowserEnabled(QStringLiteral("firefox"), true);
  EXPECT_EQ(world.preferences->boolValue("browser.firefox.enabled"), true);
  ASSERT_EQ(changed.count(), 1);  // only Firefox's card
  EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 0);
  EXPECT_EQ(model.countsLine(),
            QStringLiteral("2 of 3 installed browsers enabled for tracking; 1 has no profile yet"));
  // A browser without history counts nowhere, whatever its switch.
  model.setBrowserEnabled(QStringLiteral("chrome"), false);
  EXPECT_EQ(model.enabledCount(), 2);
}

TEST(BrowserSettingsModelTest, PersistenceWriteRunsTheStoreAndChecksAgain) {
  TestWorld world;
  InstalledScript script;
  // With persistence on, the archive's browsers count as installed.
  script.answers = {{BrowserSource::edge}};
  BrowserSettingsModel model(script.dependencies());
  model.setContext(world.context.get());
  QSignalSpy persistence(&model, &BrowserSettingsModel::persistenceEnabledChanged);
  model.setPersistenceEnabled(true);
  EXPECT_TRUE(model.persistenceEnabled());
  EXPECT_EQ(persistence.count(), 1);
  EXPECT_EQ(world.browserStore->effects, (std::vector<std::string>{"start", "archive 90"}));
  ASSERT_TRUE(waitUntil([&] { return model.installedCount() == 1; }));
  EXPECT_EQ(model.countsLine(), QStringLiteral("1 of 1 installed browser enabled for tracking"));
}

TEST(BrowserSettingsModelTest, TheNewestCheckStandsNotTheLastToFinish) {
  TestWorld world;
  InstalledScript script;
  script.answers = {{BrowserSource::chrome, BrowserSource::brave}, {BrowserSource::firefox}};
  script.holdFirst = true;
  BrowserSettingsModel model(script.dependencies());
  model.setContext(world.context.get());
  model.refreshInstalledBrowsers();
  model.refreshInstalledBrowsers();
  script.holdFirst = false;
  ASSERT_TRUE(waitUntil([&] { return world.context->pendingWork() == 0; }));
  EXPECT_EQ(rowsOf(model)[0], (Row{"firefox", true, true, "Tracking enabled"}));
  EXPECT_EQ(model.installedCount(), 1);
}

}  // namespace
}  // namespace kelvra::settings
