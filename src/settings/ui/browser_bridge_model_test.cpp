#include "settings/ui/browser_bridge_model.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/browser_bridge/browser_bridge.h"
#include "settings/ui/settings_ui_test_support.h"
#include "tests/support/temp_dir.h"

namespace kelvra::settings {
namespace {

namespace fs = std::filesystem;
using kelvra::testing::TempDir;
using kelvra::testing::writeFile;
using testing::TestWorld;

// One user with Chromium's folder and kelvra's host program.
struct BridgeWorld {
  TempDir temp;
  fs::path home = temp / "home";
  fs::path config = temp / "config";
  fs::path host = temp / "lib" / "kelvra" / "kelvra-browser-host";
  fs::path manifest = config / "chromium" / "NativeMessagingHosts" / "com.vantrell.kelvra.browser_bridge.json";
  std::shared_ptr<platform::FakeBrowserBridge> bridge = std::make_shared<platform::FakeBrowserBridge>();
  TestWorld world;

  BridgeWorld() {
    fs::create_directories(home);
    fs::create_directories(config / "chromium");
    fs::create_directories(host.parent_path());
    writeFile(host, "#!/bin/sh\n");
    fs::permissions(host, fs::perms::owner_all);
    world.bridge = bridge;
  }

  BrowserBridgeModel::Dependencies dependencies(bool withHost = true) {
    BrowserBridgeModel::Dependencies dependencies;
    dependencies.hostExecutable = [this, withHost]() -> std::optional<fs::path> {
      if (!withHost) return std::nullopt;
      return host;
    };
    dependencies.locations = [this](const fs::path& program) {
      return platform::BrowserBridgeSetup::Locations{home, config, program, {}};
    };
    return dependencies;
  }
};

std::vector<std::string> stateTexts(const BrowserBridgeModel& model) {
  std::vector<std::string> texts;
  for (const auto& row : model.rows()) {
    texts.push_back(row.browser.toStdString() + ": " + row.stateText.toStdString());
  }
  return texts;
}

void waitIdle(BrowserBridgeModel& model) {
  ASSERT_TRUE(testing::waitUntil([&] { return !model.busy(); }));
}

TEST(BrowserBridgeModelTest, InstallConnectAndRemoveShowEachState) {
  BridgeWorld w;
  BrowserBridgeModel model(w.dependencies());
  model.setContext(w.world.context.get());
  QSignalSpy changed(&model, &BrowserBridgeModel::changed);

  model.refresh();
  ASSERT_TRUE(testing::waitUntil([&] { return !model.rows().isEmpty(); }));
  EXPECT_EQ(stateTexts(model), std::vector<std::string>{"Chromium: Bridge not installed"});
  EXPECT_FALSE(model.installed());

  model.install();
  waitIdle(model);
  EXPECT_TRUE(fs::exists(w.manifest));
  EXPECT_EQ(model.statusText().toStdString(), "Installed for 1 browser folder(s). Now add the extension.");
  EXPECT_EQ(stateTexts(model), std::vector<std::string>{"Chromium: Installed · extension not connected"});
  EXPECT_TRUE(model.installed());

  // The extension connects while the pane is open: the next connection
  // check shows it, and only a change is announced.
  const auto before = changed.count();
  model.refreshConnections();
  EXPECT_EQ(changed.count(), before);
  platform::BrowserBridgeConnection chromium;
  chromium.id = 1;
  chromium.browser = "Chromium";
  w.bridge->connect(chromium);
  model.refreshConnections();
  EXPECT_EQ(changed.count(), before + 1);
  EXPECT_EQ(stateTexts(model), std::vector<std::string>{"Chromium: Connected"});

  w.bridge->disconnect(1);
  model.remove();
  waitIdle(model);
  EXPECT_FALSE(fs::exists(w.manifest));
  EXPECT_EQ(model.statusText().toStdString(), "Removed 1 file(s).");
  EXPECT_EQ(stateTexts(model), std::vector<std::string>{"Chromium: Bridge not installed"});
}

TEST(BrowserBridgeModelTest, FailuresAreSaidAndChangeNothing) {
  {
    // No host program: nothing to install, and the pane says why.
    BridgeWorld w;
    BrowserBridgeModel model(w.dependencies(false));
    model.setContext(w.world.context.get());
    model.install();
    EXPECT_FALSE(model.hostAvailable());
    EXPECT_EQ(model.statusText().toStdString(), "kelvra-browser-host was not found beside kelvra.");
    EXPECT_FALSE(fs::exists(w.manifest.parent_path()));
  }
  {
    // The manifest folder cannot be made: the failure's own text.
    BridgeWorld w;
    writeFile(w.manifest.parent_path(), "not a folder");
    BrowserBridgeModel model(w.dependencies());
    model.setContext(w.world.context.get());
    model.install();
    waitIdle(model);
    EXPECT_TRUE(model.statusText().startsWith(QStringLiteral("The browser bridge could not be changed: ")))
        << model.statusText().toStdString();
    EXPECT_FALSE(model.busy());
  }
}

}  // namespace
}  // namespace kelvra::settings
