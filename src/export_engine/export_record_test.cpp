#include "export_engine/export_record.h"

#include <gtest/gtest.h>
#include <unicode/calendar.h>
#include <unicode/timezone.h>

#include <memory>

namespace kelvra::ExportKit {
namespace {

using namespace std::chrono;
using nlohmann::json;

ExportRunResult result(std::int64_t success, std::int64_t total, bool cancelled, size_t failures) {
  ExportRunResult r;
  r.successCount = success;
  r.totalCount = total;
  r.wasCancelled = cancelled;
  for (size_t i = 0; i < failures; ++i) {
    r.failedRecords.push_back(
        {ExportRecordReference("r" + std::to_string(i), std::nullopt),
         {ExportRunFailureReason::writeError, "failure " + std::to_string(i)}});
  }
  return r;
}

TEST(ExportRunResultTest, StatusDerivation) {
  struct Case {
    ExportRunResult result;
    ExportRunStatus status;
  };
  const std::vector<Case> cases{
      {result(0, 0, true, 1), ExportRunStatus::empty},
      {result(0, 0, false, 0), ExportRunStatus::empty},
      {result(3, 3, false, 0), ExportRunStatus::fullSuccess},
      {result(3, 3, true, 0), ExportRunStatus::partialSuccess},
      {result(3, 3, false, 1), ExportRunStatus::partialSuccess},
      {result(1, 3, false, 2), ExportRunStatus::partialSuccess},
      {result(0, 3, false, 3), ExportRunStatus::failure},
      {result(0, 3, true, 0), ExportRunStatus::failure},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    EXPECT_EQ(c.result.status(), c.status) << i;
    EXPECT_EQ(c.result.isFullSuccess(), c.status == ExportRunStatus::fullSuccess) << i;
    EXPECT_EQ(c.result.isPartialSuccess(), c.status == ExportRunStatus::partialSuccess) << i;
    EXPECT_EQ(c.result.isFailure(), c.status == ExportRunStatus::failure) << i;
  }
  EXPECT_FALSE(result(1, 1, false, 0).firstFailure());
  EXPECT_EQ(result(0, 3, false, 2).firstFailure()->errorDescription, "failure 0");
}

TEST(ExportRecordReferenceTest, DisplayNameDefaultsToID) {
  EXPECT_EQ(ExportRecordReference("abc", std::nullopt).displayName, "abc");
  EXPECT_EQ(ExportRecordReference("abc", std::nullopt, std::string()).displayName, "");
}

TEST(ExportRecordCodingTest, FailureAndResult) {
  const ExportRunFailure bare{ExportRunFailureReason::noData, std::nullopt};
  EXPECT_EQ(json(bare), json::parse(R"({"reason":"no_data"})"));
  EXPECT_EQ(json::parse(R"({"reason":"no_data"})").get<ExportRunFailure>(), bare);
  EXPECT_ANY_THROW(json::parse(R"({"reason":"No_Data"})").get<ExportRunFailure>());
  EXPECT_FALSE(exportRunFailureReasonFromRawValue("Cancelled"));
  EXPECT_EQ(exportRunFailureReasonFromRawValue("protected_data_unavailable"),
            ExportRunFailureReason::protectedDataUnavailable);

  auto full = result(1, 3, true, 2);
  full.filesWritten = 4;
  full.formatsPerRecord = 2;
  full.warnings = {{"w", "careful"}};
  const json encoded = full;
  EXPECT_EQ(encoded.get<ExportRunResult>(), full);
  auto missing = encoded;
  missing.erase("formatsPerRecord");
  EXPECT_ANY_THROW(missing.get<ExportRunResult>());
  EXPECT_EQ(json(ExportRunStatus::partialSuccess), "partial_success");
}

TEST(ExportRecordCodingTest, ProgressLeavesOutAbsentFields) {
  ExportProgress planning{ExportProgressPhase::planning, std::nullopt, 0, 2, 0, 0, std::nullopt};
  const json encoded = planning;
  EXPECT_FALSE(encoded.contains("currentRecord"));
  EXPECT_FALSE(encoded.contains("currentFormatID"));
  EXPECT_EQ(encoded.get<ExportProgress>(), planning);
  ExportProgress rendering{ExportProgressPhase::rendering,
                           ExportRecordReference("r", sys_days{2024y / 1 / 2}),
                           1,
                           2,
                           0,
                           0,
                           std::string("csv")};
  EXPECT_EQ(json(rendering).get<ExportProgress>(), rendering);
}

TEST(ExportHistoryEventTest, BuiltFromResult) {
  const auto start = sys_days{2024y / 3 / 1};
  const auto end = sys_days{2024y / 3 / 7};
  auto runResult = result(1, 3, false, 2);
  runResult.filesWritten = 5;
  const auto event =
      ExportHistoryEvent::fromResult(runResult, "manual", start, end, "Folder", 0, end);
  EXPECT_TRUE(event.success);
  EXPECT_EQ(event.fileCount, 0);
  EXPECT_EQ(event.failure, runResult.firstFailure());
  EXPECT_EQ(event.failedRecords.size(), 2u);
  EXPECT_EQ(event.id.size(), 36u);
  const auto withoutCount = ExportHistoryEvent::fromResult(runResult, "manual", start, end,
                                                           std::nullopt, std::nullopt, end);
  EXPECT_EQ(withoutCount.fileCount, 5);
  EXPECT_NE(withoutCount.id, event.id);
  EXPECT_EQ(json(event).get<ExportHistoryEvent>(), event);
  EXPECT_FALSE(json(withoutCount).contains("targetLabel"));
}

TEST(ExportDateWindowRequestTest, DaysInCalendar) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(
      icu::TimeZone::createTimeZone("Europe/Berlin"), icu::Locale("de_DE"), status));
  ASSERT_TRUE(U_SUCCESS(status));
  // 23:30 local on 30 March to 00:10 local on 1 April, across the spring change.
  const ExportDateWindowRequest window{sys_days{2024y / 3 / 30} + 22h + 30min,
                                       sys_days{2024y / 3 / 31} + 22h + 10min};
  const auto days = window.days(*calendar);
  ASSERT_EQ(days.size(), 3u);
  EXPECT_EQ(days[0], sys_days{2024y / 3 / 29} + 23h);  // midnight CET
  EXPECT_EQ(days[1], sys_days{2024y / 3 / 30} + 23h);
  EXPECT_EQ(days[2], sys_days{2024y / 3 / 31} + 22h);  // midnight CEST
  EXPECT_TRUE((ExportDateWindowRequest{window.endDate, window.startDate}.days(*calendar).empty()));
  EXPECT_EQ((ExportDateWindowRequest{window.startDate, window.startDate}.days(*calendar).size()),
            1u);
}

}  // namespace
}  // namespace kelvra::ExportKit
