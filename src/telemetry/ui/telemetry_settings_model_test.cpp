#include "telemetry/ui/telemetry_settings_model.h"

#include <gtest/gtest.h>

#include "base/preferences.h"
#include "telemetry/paddox_integration_service.h"
#include "telemetry/paddox_telemetry_ingestor.h"
#include "telemetry/ui/telemetry_test_support.h"

namespace kelvra {
namespace {

using testing::FakeTelemetryService;
using testing::waitUntil;

class TelemetrySettingsModelTest : public ::testing::Test {
 protected:
  void SetUp() override { rebuild(true); }

  void rebuild(bool flag) {
    model.reset();
    ScreenContext::Dependencies dependencies;
    dependencies.currentEnvironment = [this, flag] {
      ScreenEnvironment environment;
      environment.mode = AppMode::live;
      environment.telemetry = service;
      environment.featureFlags.enablePaddoxIntegration = flag;
      return environment;
    };
    dependencies.navigate = [this](NavigationDestination destination) { visited.push_back(destination); };
    dependencies.preferences = preferences;
    context = std::make_unique<ScreenContext>(std::move(dependencies));
    model = std::make_unique<TelemetrySettingsModel>();
    model->setContext(context.get());
  }

  bool enabled() const { return preferences->boolValue(kPaddoxTelemetryEnabledKey).value_or(false); }

  std::shared_ptr<InMemoryPreferencesStore> preferences = std::make_shared<InMemoryPreferencesStore>();
  std::shared_ptr<FakeTelemetryService> service = std::make_shared<FakeTelemetryService>();
  std::vector<NavigationDestination> visited;
  std::unique_ptr<ScreenContext> context;
  std::unique_ptr<TelemetrySettingsModel> model;
};

TEST_F(TelemetrySettingsModelTest, SwitchingOnImportsOnceThenOpensTheDashboard) {
  std::vector<QString> messages;
  QObject::connect(model.get(), &TelemetrySettingsModel::stateChanged, [&] {
    const QString message = model->statusMessage();
    if (!message.isEmpty() && (messages.empty() || messages.back() != message)) messages.push_back(message);
  });
  model->setTelemetryEnabled(true);
  EXPECT_TRUE(enabled());
  ASSERT_TRUE(waitUntil([&] { return !visited.empty(); }));
  EXPECT_EQ(visited, std::vector<NavigationDestination>{NavigationDestination::paddox});
  EXPECT_EQ(service->importCalls(), 1);
  EXPECT_EQ(messages, (std::vector<QString>{
                          QStringLiteral("Turning on Paddox work tracking…"),
                          QStringLiteral("Paddox work tracking is on. Keep the Paddox bridge running to collect "
                                         "focus intervals."),
                          QStringLiteral("Waiting for the first completed Paddox focus interval. Switch Paddox "
                                         "panes or keep the bridge daemon running for continuous collection."),
                      }));
  EXPECT_EQ(service->scopes().front(), "screen:settings");
  EXPECT_EQ(model->stateLine(), QStringLiteral("On · imported every 30 s while the Paddox screen is open"));
}

TEST_F(TelemetrySettingsModelTest, ANewerSwitchStopsTheOlderOneAtItsNextStep) {
  model->setTelemetryEnabled(true);
  model->setTelemetryEnabled(false);
  ASSERT_TRUE(waitUntil(
      [&] { return model->statusMessage() == QStringLiteral("Paddox work tracking is off."); }));
  QElapsedTimer settle;
  settle.start();
  while (settle.elapsed() < 100) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_FALSE(enabled());
  EXPECT_EQ(service->importCalls(), 0);
  EXPECT_TRUE(visited.empty());
  EXPECT_EQ(service->count("stop"), 1);
}

TEST_F(TelemetrySettingsModelTest, WithTheFlagOffTheSwitchStoresOffAndStopsTheImporter) {
  rebuild(false);
  preferences->setBool(kPaddoxTelemetryEnabledKey, true);
  model->setTelemetryEnabled(true);
  EXPECT_FALSE(enabled());
  EXPECT_EQ(service->count("stop"), 1);
  EXPECT_EQ(model->statusMessage(), QString());
  model->openDashboard();
  EXPECT_TRUE(visited.empty());
}

TEST_F(TelemetrySettingsModelTest, StatusRowsAndTheBridgeCommand) {
  model->refreshStatus();
  ASSERT_TRUE(waitUntil([&] { return model->hasStatus(); }));
  const auto rows = model->statusRows();
  ASSERT_EQ(rows.size(), 4);
  EXPECT_EQ(rows[0].toMap()[QStringLiteral("value")], QStringLiteral("Disabled"));
  EXPECT_TRUE(rows[1].toMap()[QStringLiteral("value")].toString().startsWith(
      QStringLiteral("Waiting for Paddox activity at ")));
  EXPECT_EQ(rows[3].toMap()[QStringLiteral("value")], QStringLiteral("Never"));
  EXPECT_EQ(TelemetrySettingsModel::bridgeCommand(), QString::fromUtf8(PaddoxIntegrationService::daemonCommand));

  // Importing while off asks to switch on first and imports nothing.
  model->importNow();
  EXPECT_EQ(model->statusMessage(), QStringLiteral("Enable Paddox telemetry before importing."));
  EXPECT_EQ(service->importCalls(), 0);
}

}  // namespace
}  // namespace kelvra
