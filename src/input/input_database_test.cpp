#include "input/input_database.h"

#include <gtest/gtest.h>

#include "input/input_test_support.h"

namespace kelvra {
namespace {

using testing::InputDatabaseFixture;

InputEventBatch sampleBatch() {
  InputEventBatch batch;
  batch.keystrokes.push_back({100.5, 49, ModifierFlags::kShift, " ", true, false, std::string("org.gnome.TextEditor")});
  batch.keystrokes.push_back({101, 0, 0, "secret", false, true, std::nullopt});
  batch.mouseEvents.push_back({102, MouseEventKind::kScroll, 0, 10, 20, 1, 0.0, -1.0, std::string("firefox-esr")});
  batch.mouseEvents.push_back({103, MouseEventKind::kPress, 1, 666, 20, 0, std::nullopt, std::nullopt, std::nullopt});
  return batch;
}

TEST(InputDatabaseTest, WritesEveryRowOfABatch) {
  InputDatabaseFixture f;
  InputDatabase::writeBatch(f.path, sampleBatch(), "device-1");
  auto db = f.open();
  auto keys = db.prepare(
      "SELECT ts, bundle_id, app_name, key_code, modifiers, char, is_word_boundary, secure_input, device_id "
      "FROM keystroke_events ORDER BY id");
  ASSERT_TRUE(keys.step());
  EXPECT_EQ(keys.columnDouble(0), 100.5);
  EXPECT_EQ(keys.columnText(1), "org.gnome.TextEditor");
  EXPECT_EQ(keys.columnText(2), "org.gnome.TextEditor");
  EXPECT_EQ(keys.columnInt64(3), 49);
  EXPECT_EQ(keys.columnInt64(4), ModifierFlags::kShift);
  EXPECT_EQ(keys.columnText(5), " ");
  EXPECT_EQ(keys.columnInt64(6), 1);
  EXPECT_EQ(keys.columnInt64(7), 0);
  EXPECT_EQ(keys.columnText(8), "device-1");
  ASSERT_TRUE(keys.step());
  EXPECT_TRUE(keys.isNull(1));
  EXPECT_TRUE(keys.isNull(5)) << "secure rows never store characters";
  EXPECT_EQ(keys.columnInt64(7), 1);
  auto mice = db.prepare("SELECT kind, screen_id, scroll_dx, scroll_dy, bundle_id FROM mouse_events ORDER BY id");
  ASSERT_TRUE(mice.step());
  EXPECT_EQ(mice.columnInt64(1), 1);
  EXPECT_EQ(mice.columnDouble(2), 0.0);
  EXPECT_EQ(mice.columnDouble(3), -1.0);
  ASSERT_TRUE(mice.step());
  EXPECT_TRUE(mice.isNull(2));
  EXPECT_TRUE(mice.isNull(4));
}

TEST(InputDatabaseTest, AFaultMidBatchStoresNothingAndTheRetryStoresItOnce) {
  InputDatabaseFixture f;
  {
    auto db = f.open();
    db.execute(
        "CREATE TRIGGER fault BEFORE INSERT ON mouse_events WHEN NEW.x = 666 "
        "BEGIN SELECT RAISE(ABORT, 'injected fault'); END;");
  }
  EXPECT_THROW(InputDatabase::writeBatch(f.path, sampleBatch(), "d"), sql::SqlError);
  EXPECT_EQ(f.count("SELECT COUNT(*) FROM keystroke_events"), 0);
  EXPECT_EQ(f.count("SELECT COUNT(*) FROM mouse_events"), 0);

  f.open().execute("DROP TRIGGER fault");
  InputDatabase::writeBatch(f.path, sampleBatch(), "d");
  EXPECT_EQ(f.count("SELECT COUNT(*) FROM keystroke_events"), 2);
  EXPECT_EQ(f.count("SELECT COUNT(*) FROM mouse_events"), 2);
}

TEST(InputDatabaseTest, DeleteAllEmptiesEveryTableButTheConsentLog) {
  InputDatabaseFixture f;
  InputDatabase::writeBatch(f.path, sampleBatch(), "d");
  f.insertKey(5, "zebrastripes");
  {
    auto db = f.open();
    db.execute(
        "INSERT INTO typed_words VALUES ('hello', '', '2026-01-01 10:00', 3);"
        "INSERT INTO cursor_heatmap_bins VALUES ('2026-01-01 10:00', '', 0, 1, 1, 2);"
        "INSERT INTO input_tracking_meta VALUES ('last_aggregated_keystroke_id', '2');"
        "INSERT INTO input_consent_log (ts, app_version, action) VALUES (1, '1', 'enabled');");
  }
  InputDatabase::deleteAllData(f.path);
  for (const char* table : {"keystroke_events", "mouse_events", "typed_words", "cursor_heatmap_bins",
                            "input_tracking_meta"}) {
    EXPECT_EQ(f.count(std::string("SELECT COUNT(*) FROM ") + table), 0) << table;
  }
  EXPECT_EQ(f.count("SELECT COUNT(*) FROM input_consent_log"), 1);
  // The typed text is gone from the file and from the WAL.
  std::error_code ec;
  auto walSize = std::filesystem::file_size(f.path.string() + "-wal", ec);
  EXPECT_TRUE(ec || walSize == 0);
  EXPECT_EQ(testing::readFile(f.path).find("zebrastripes"), std::string::npos);
}

}  // namespace
}  // namespace kelvra
