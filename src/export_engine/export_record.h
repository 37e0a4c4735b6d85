#pragma once

#include <unicode/calendar.h>

#include <chrono>
#include <concepts>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "export_engine/export_shared_values.h"
#include "export_engine/internal/coding.h"

namespace kelvra::ExportKit {

using ExportDate = std::chrono::system_clock::time_point;

// What data sources produce and writers, renderers and plug-ins consume.
template <typename R>
concept ExportRecord = requires(const R& record) {
  { record.id() } -> std::convertible_to<std::string>;
  { record.date() } -> std::convertible_to<ExportDate>;
};

struct ExportRecordReference {
  std::string id;
  std::optional<ExportDate> date;
  std::string displayName;

  ExportRecordReference() = default;
  // An absent display name becomes a copy of the id.
  ExportRecordReference(std::string id, std::optional<ExportDate> date,
                        std::optional<std::string> displayName = std::nullopt)
      : id(id), date(date), displayName(displayName ? std::move(*displayName) : std::move(id)) {}
  bool operator==(const ExportRecordReference&) const = default;
};
void to_json(nlohmann::json& json, const ExportRecordReference& value);
void from_json(const nlohmann::json& json, ExportRecordReference& value);

struct ExportDateWindowRequest {
  ExportDate startDate;
  ExportDate endDate;
  // Start-of-day instants from the day of startDate to the day of endDate.
  std::vector<ExportDate> days(const icu::Calendar& calendar) const;
  bool operator==(const ExportDateWindowRequest&) const = default;
};

enum class ExportRunFailureReason {
  noDestination,
  accessDenied,
  noData,
  noFormatsSelected,
  protectedDataUnavailable,
  dataSourceError,
  renderError,
  writeError,
  cancelled,
  unknown,
};
inline constexpr internal::RawValueTable<ExportRunFailureReason, 10>
    kExportRunFailureReasonRawValues{{
        {ExportRunFailureReason::noDestination, "no_destination"},
        {ExportRunFailureReason::accessDenied, "access_denied"},
        {ExportRunFailureReason::noData, "no_data"},
        {ExportRunFailureReason::noFormatsSelected, "no_formats_selected"},
        {ExportRunFailureReason::protectedDataUnavailable, "protected_data_unavailable"},
        {ExportRunFailureReason::dataSourceError, "data_source_error"},
        {ExportRunFailureReason::renderError, "render_error"},
        {ExportRunFailureReason::writeError, "write_error"},
        {ExportRunFailureReason::cancelled, "cancelled"},
        {ExportRunFailureReason::unknown, "unknown"},
    }};
KELVRA_EXPORT_RAW_ENUM_CODING(ExportRunFailureReason, kExportRunFailureReasonRawValues)
inline std::optional<ExportRunFailureReason> exportRunFailureReasonFromRawValue(
    std::string_view raw) {
  return internal::valueOfRaw(kExportRunFailureReasonRawValues, raw);
}

struct ExportRunFailure {
  ExportRunFailureReason reason = ExportRunFailureReason::unknown;
  std::optional<std::string> errorDescription;
  bool operator==(const ExportRunFailure&) const = default;
};
void to_json(nlohmann::json& json, const ExportRunFailure& value);
void from_json(const nlohmann::json& json, ExportRunFailure& value);

struct ExportFailedRecord {
  ExportRecordReference record;
  ExportRunFailure failure;
  bool operator==(const ExportFailedRecord&) const = default;
};
void to_json(nlohmann::json& json, const ExportFailedRecord& value);
void from_json(const nlohmann::json& json, ExportFailedRecord& value);

enum class ExportRunStatus { fullSuccess, partialSuccess, failure, empty };
inline constexpr internal::RawValueTable<ExportRunStatus, 4> kExportRunStatusRawValues{{
    {ExportRunStatus::fullSuccess, "full_success"},
    {ExportRunStatus::partialSuccess, "partial_success"},
    {ExportRunStatus::failure, "failure"},
    {ExportRunStatus::empty, "empty"},
}};
KELVRA_EXPORT_RAW_ENUM_CODING(ExportRunStatus, kExportRunStatusRawValues)

struct ExportRunResult {
  std::int64_t successCount = 0;
  std::int64_t totalCount = 0;
  std::int64_t filesWritten = 0;
  std::vector<ExportFailedRecord> failedRecords;
  std::vector<ExportWarning> warnings;
  bool wasCancelled = false;
  std::int64_t formatsPerRecord = 0;

  ExportRunStatus status() const;
  bool isFullSuccess() const { return status() == ExportRunStatus::fullSuccess; }
  bool isPartialSuccess() const { return status() == ExportRunStatus::partialSuccess; }
  bool isFailure() const { return status() == ExportRunStatus::failure; }
  std::optional<ExportRunFailure> firstFailure() const;
  bool operator==(const ExportRunResult&) const = default;
};
void to_json(nlohmann::json& json, const ExportRunResult& value);
void from_json(const nlohmann::json& json, ExportRunResult& value);

enum class ExportProgressPhase { planning, fetching, rendering, writing, completed };
inline constexpr internal::RawValueTable<ExportProgressPhase, 5> kExportProgressPhaseRawValues{{
    {ExportProgressPhase::planning, "planning"},
    {ExportProgressPhase::fetching, "fetching"},
    {ExportProgressPhase::rendering, "rendering"},
    {ExportProgressPhase::writing, "writing"},
    {ExportProgressPhase::completed, "completed"},
}};
KELVRA_EXPORT_RAW_ENUM_CODING(ExportProgressPhase, kExportProgressPhaseRawValues)

struct ExportProgress {
  ExportProgressPhase phase = ExportProgressPhase::planning;
  std::optional<ExportRecordReference> currentRecord;
  std::int64_t currentIndex = 0;
  std::int64_t totalRecords = 0;
  std::int64_t successCount = 0;
  std::int64_t filesWritten = 0;
  std::optional<std::string> currentFormatID;
  bool operator==(const ExportProgress&) const = default;
};
void to_json(nlohmann::json& json, const ExportProgress& value);
void from_json(const nlohmann::json& json, ExportProgress& value);

struct ExportHistoryEvent {
  std::string id;  // canonical UUID text
  ExportDate timestamp;
  std::string sourceID;
  bool success = false;
  ExportDate dateRangeStart;
  ExportDate dateRangeEnd;
  std::int64_t successCount = 0;
  std::int64_t totalCount = 0;
  std::optional<ExportRunFailure> failure;
  std::vector<ExportFailedRecord> failedRecords;
  std::optional<std::string> targetLabel;
  std::optional<std::int64_t> fileCount;
  std::vector<ExportWarning> warnings;
  bool wasCancelled = false;

  // Summarises a run under a new random id.
  static ExportHistoryEvent fromResult(const ExportRunResult& result, std::string sourceID,
                                       ExportDate dateRangeStart, ExportDate dateRangeEnd,
                                       std::optional<std::string> targetLabel,
                                       std::optional<std::int64_t> fileCount, ExportDate timestamp);
  bool operator==(const ExportHistoryEvent&) const = default;
};
void to_json(nlohmann::json& json, const ExportHistoryEvent& value);
void from_json(const nlohmann::json& json, ExportHistoryEvent& value);

}  // namespace kelvra::ExportKit
