#include "telemetry/paddox_telemetry_formats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kelvra {
namespace {

TEST(PaddoxTelemetryFormatsTest, Durations) {
  const struct {
    double seconds;
    const char* text;
  } cases[] = {
      {0, "0s"},        {59.4, "59s"},      {59.5, "1m"},   {3599, "59m"},
      {3600, "1h 0m"},  {7265, "2h 1m"},    {-1, "0s"},     {std::nan(""), "0s"},
      {std::numeric_limits<double>::infinity(), "0s"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatPaddoxDuration(c.seconds), c.text) << c.seconds;
}

TEST(PaddoxTelemetryFormatsTest, RepositoryPathsUnderHomeStartWithATilde) {
  const struct {
    const char* root;
    const char* home;
    const char* shown;
  } cases[] = {
      {"/home/ann/Projects/app", "/home/ann", "~/Projects/app"},
      {"/home/ann/Projects/app", "/home/ann/", "~/Projects/app"},
      {"/home/ann", "/home/ann", "~"},
      {"/home/anna/x", "/home/ann", "x"},  // a sibling is not under home
      {"/srv/build/tool/", "/home/ann", "tool"},
      {"/", "/home/ann", "/"},
      {"relative", "/home/ann", "relative"},
      {"/srv/app", "/", "app"},
  };
  for (const auto& c : cases) EXPECT_EQ(abbreviatedRepoPath(c.root, c.home), c.shown) << c.root;
  EXPECT_EQ(homeAbbreviatedPath("/home/ann/.local/share/kelvra/paddox-telemetry/events.ndjson", "/home/ann"),
            "~/.local/share/kelvra/paddox-telemetry/events.ndjson");
  EXPECT_EQ(homeAbbreviatedPath("/tmp/events.ndjson", "/home/ann"), "/tmp/events.ndjson");
}

TEST(PaddoxTelemetryFormatsTest, MessagesFollowWhatTheImportRead) {
  PaddoxTelemetryImportResult nothingRead;
  PaddoxTelemetryImportResult readNothingNew;
  readNothingNew.linesRead = 4;
  PaddoxTelemetryImportResult inserted;
  inserted.linesRead = 3;
  inserted.insertedEvents = 3;
  inserted.insertedFocusIntervals = 2;
  inserted.insertedTraceSummaries = 1;

  EXPECT_EQ(paddoxImportMessage(readNothingNew), "Up to date · no new Paddox focus intervals.");
  EXPECT_EQ(paddoxImportMessage(nothingRead),
            "Waiting for the first completed Paddox focus interval. Switch Paddox panes or keep the bridge daemon "
            "running for continuous collection.");
  EXPECT_EQ(paddoxImportMessage(inserted), "Auto-synced 3 new events (2 focus intervals, 1 trace summaries).");
  EXPECT_EQ(paddoxImportFailedMessage("SQLite error for /data/paddox-telemetry.db: disk I/O error"),
            "Import failed: SQLite error for /data/paddox-telemetry.db: disk I/O error");

  EXPECT_EQ(paddoxSyncMessage(inserted), "Auto-synced 3 focus intervals.");
  EXPECT_EQ(paddoxSyncMessage(readNothingNew), "Up to date · auto-syncs every 30s");
  EXPECT_EQ(paddoxSyncMessage(nothingRead),
            "Waiting for the first completed Paddox focus interval · auto-syncs every 30s");
}

TEST(PaddoxTelemetryFormatsTest, BarsAreSharesOfTheLargestRepository) {
  EXPECT_DOUBLE_EQ(maxRepoSeconds({{"/a", 120, 1}, {"/b", 300, 2}}), 300);
  EXPECT_DOUBLE_EQ(maxRepoSeconds({}), 0);
  EXPECT_DOUBLE_EQ(paddoxBarFraction(300, 300), 1);
  EXPECT_DOUBLE_EQ(paddoxBarFraction(150, 300), 0.5);
  EXPECT_DOUBLE_EQ(paddoxBarFraction(0, 300), 0);
  EXPECT_DOUBLE_EQ(paddoxBarFraction(0, 0), 0);  // all totals 0: no division
  EXPECT_EQ(dailyFocusLabel("2026-03-07"), "03-07");
}

}  // namespace
}  // namespace kelvra
