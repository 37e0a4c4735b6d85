#include "settings/ui/settings_scaffold_model.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <atomic>
#include <stdexcept>

#include "settings/ui/settings_ui_test_support.h"
#include "ui/kit/icons/symbol_icon.h"

namespace kelvra::settings {
namespace {

using testing::TestWorld;
using testing::waitUntil;

// The live pieces swapped for ones that touch nothing of the machine.
SettingsScaffoldModel::Dependencies quietDependencies() {
  SettingsScaffoldModel::Dependencies dependencies;
  dependencies.browsers.availableBrowsers = [] {
    return std::vector<web_history::BrowserSource>{};
  };
  dependencies.isTrayAvailable = [] { return true; };
  dependencies.version = "0.1.0";
  return dependencies;
}

QStringList paneIds(const QList<SettingsSection>& sections) {
  QStringList panes;
  for (const auto& section : sections) {
    for (const auto& pane : section.panes) panes.append(pane.pane);
  }
  return panes;
}

TEST(SettingsScaffoldModelTest, ResetWritesTheSevenInterfaceKeysInOrder) {
  for (AppMode mode : {AppMode::live, AppMode::demo}) {
    TestWorld world;
    world.mode = mode;
    world.preferences->setString("appVisibilityMode", "hidden");
    world.preferences->setBool("webHistoryPersistenceEnabled", true);
    world.preferences->setBool("inputTrackingEnabled", true);
    SettingsScaffoldModel model(quietDependencies());
    model.setContext(world.context.get());
    model.selectPane(QStringLiteral("support"));
    model.setSearchText(QStringLiteral("web"));

    std::vector<std::string> written;
    const auto observer =
        world.preferences->addObserver([&](const std::string& key) { written.push_back(key); });
    model.resetToDefaults();
    world.preferences->removeObserver(observer);

    EXPECT_EQ(written, (std::vector<std::string>{"uiThemePreset", "appNameDisplayMode",
                                                 "insightTickerAutoScroll",
                                                 "insightTickerPauseOnHover", "appVisibilityMode",
                                                 "menuBarStyle", "dataSourceRefreshInterval"}));
    EXPECT_EQ(world.preferences->stringValue("appVisibilityMode"), "dockAndMenuBar");
    EXPECT_EQ(world.preferences->stringValue("dataSourceRefreshInterval"), "5m");
    EXPECT_EQ(world.preferences->boolValue("insightTickerPauseOnHover"), true);
    // Nothing else moves.
    EXPECT_EQ(world.preferences->boolValue("webHistoryPersistenceEnabled"), true);
    EXPECT_EQ(model.selectedPane(), QStringLiteral("support"));
    EXPECT_EQ(model.searchText(), QStringLiteral("web"));
  }
}

TEST(SettingsScaffoldModelTest, TelemetryPaneWithTheFlagOffShowsAppearance) {
  TestWorld world;
  SettingsScaffoldModel model(quietDependencies());
  model.setContext(world.context.get());
  model.selectPane(QStringLiteral("paddoxTelemetry"));
  EXPECT_EQ(model.selectedPane(), QStringLiteral("paddoxTelemetry"));
  EXPECT_EQ(model.activePane(), QStringLiteral("appearance"));
  EXPECT_EQ(model.activeTitle(), QStringLiteral("Appearance"));
  // No sidebar row carries the selection, so none is highlighted.
  EXPECT_FALSE(paneIds(model.sections()).contains(QStringLiteral("paddoxTelemetry")));
  EXPECT_EQ(paneIds(model.sections()).size(), 13);

  world.paddox = true;
  world.context->environmentDidChange();
  EXPECT_EQ(model.activePane(), QStringLiteral("paddoxTelemetry"));
  EXPECT_EQ(paneIds(model.sections()).size(), 14);
}

TEST(SettingsScaffoldModelTest, DemoNoticeOnEveryPaneButAppearance) {
  TestWorld world;
  world.mode = AppMode::demo;
  SettingsScaffoldModel model(quietDependencies());
  model.setContext(world.context.get());
  for (SettingsPane pane : allSettingsPanes()) {
    model.selectPane(QString::fromUtf8(rawValue(pane).data()));
    // The telemetry pane reads as Appearance without its integration.
    const bool appearance =
        pane == SettingsPane::appearance || pane == SettingsPane::paddoxTelemetry;
    EXPECT_EQ(model.showsDemoNotice(), !appearance) << rawValue(pane);
  }
  world.mode = AppMode::live;
  world.context->environmentDidChange();
  EXPECT_FALSE(model.showsDemoNotice());
}

TEST(SettingsScaffoldModelTest, SearchFiltersTheSidebarAndLeavesTheSelection) {
  TestWorld world;
  world.context->setInitialPage(QStringLiteral("cliAccess"));
  SettingsScaffoldModel model(quietDependencies());
  model.setContext(world.context.get());
  EXPECT_EQ(model.selectedPane(), QStringLiteral("cliAccess"));
  QSignalSpy sections(&model, &SettingsScaffoldModel::sectionsChanged);
  model.setSearchText(QStringLiteral(" MENU "));
  EXPECT_EQ(sections.count(), 1);
  EXPECT_EQ(paneIds(model.sections()), QStringList{QStringLiteral("appMenus")});
  EXPECT_EQ(model.selectedPane(), QStringLiteral("cliAccess"));
  model.selectPane(QStringLiteral("nowhere"));
  EXPECT_EQ(model.selectedPane(), QStringLiteral("cliAccess"));
  EXPECT_EQ(model.versionLine(), QStringLiteral("kelvra 0.1.0 (Build Unknown)"));
}

TEST(SettingsScaffoldModelTest, DeletionReportsEitherOutcomeAndClearsTheBusyFlag) {
  for (bool fails : {false, true}) {
    TestWorld world;
    auto dependencies = quietDependencies();
    auto release = std::make_shared<std::atomic<bool>>(false);
    dependencies.clearArchive = [release, fails] {
      while (!*release) QThread::msleep(1);
      if (fails) throw std::runtime_error("disk is read-only");
    };
    SettingsScaffoldModel model(dependencies);
    model.setContext(world.context.get());
    model.deleteWebHistoryArchive();
    EXPECT_TRUE(model.isDeletingWebHistoryArchive());
    model.deleteWebHistoryArchive();  // a second press while busy does nothing
    *release = true;
    ASSERT_TRUE(waitUntil([&] { return !model.isDeletingWebHistoryArchive(); }));
    EXPECT_EQ(model.webHistoryArchiveStatus(),
              fails ? QStringLiteral("Delete failed: disk is read-only")
                    : QStringLiteral("Archive deleted."));
  }
}

TEST(SettingsScaffoldModelTest, RestartQuitsOnlyWhenTheBinaryCanRun) {
  TestWorld world;
  auto dependencies = quietDependencies();
  std::string refusal = "kelvra could not be restarted: /opt/kelvra/bin/Kelvra cannot be run.";
  int quits = 0;
  dependencies.requestRestart = [&] { return refusal; };
  dependencies.quit = [&] { ++quits; };
  SettingsScaffoldModel model(dependencies);
  model.setContext(world.context.get());
  model.restartApplication();
  EXPECT_EQ(quits, 0);
  EXPECT_EQ(model.restartError().toStdString(), refusal);
  refusal.clear();
  model.restartApplication();
  EXPECT_EQ(quits, 1);
}

TEST(SettingsScaffoldModelTest, EverySymbolNameIsInTheKitSet) {
  EXPECT_THAT(kit::SymbolIcon::missingSymbols(SettingsScaffoldModel::symbolNames()),
              ::testing::IsEmpty());
}

}  // namespace
}  // namespace kelvra::settings
