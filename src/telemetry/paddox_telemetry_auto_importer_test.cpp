#include "telemetry/paddox_telemetry_auto_importer.h"

#include <gtest/gtest.h>



namespace kelvra {
namespace {

TEST(PaddoxTelemetryAutoImporterTest, StopBeforeAnythingElseAndTwiceLeavesItIdle) {
  PaddoxTelemetryAutoImporter importer;
  EXPECT_EQ(importer.queueLabel(), QStringLiteral("kelvra.paddox-telemetry-auto-importer"));
  importer.stop();
  importer.stop();
  const auto state = importer.stateForTesting();
  EXPECT_FALSE(state.hasTimer);
  EXPECT_FALSE(state.isImporting);
  EXPECT_FALSE(state.didEnsurePluginConfig);
}

TEST(PaddoxTelemetryAutoImporterTest, StopClearsTheImportingFlagOffTheCallersThread) {
  PaddoxTelemetryAutoImporter importer;
  importer.setImportingForTesting(true);
  ASSERT_TRUE(importer.stateForTesting().isImporting);
  importer.stop();
  EXPECT_FALSE(importer.stateForTesting().isImporting);
}

TEST(PaddoxTelemetryAutoImporterTest, DestroyingWithPendingStopsIsSafe) {
  for (int i = 0; i < 20; ++i) {
    PaddoxTelemetryAutoImporter importer;
    importer.stop();
    importer.stop();
  }
  SUCCEED();
}

}  // namespace
}  // namespace kelvra
