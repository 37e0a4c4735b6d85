#include "export_engine/export_record.h"

#include <unicode/calendar.h>

#include <memory>

namespace kelvra::ExportKit {
namespace {

using nlohmann::json;

UDate toUDate(ExportDate date) {
  return static_cast<UDate>(
      std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count());
}

ExportDate fromUDate(UDate value) {
  return ExportDate(std::chrono::duration_cast<ExportDate::duration>(
      std::chrono::milliseconds(static_cast<std::int64_t>(value))));
}

// Midnight, or the first instant of the day when midnight is skipped.
std::optional<UDate> startOfDay(icu::Calendar& calendar, UDate when) {
  UErrorCode status = U_ZERO_ERROR;
  calendar.setTime(when, status);
  calendar.set(UCAL_HOUR_OF_DAY, 0);
  calendar.set(UCAL_MINUTE, 0);
  calendar.set(UCAL_SECOND, 0);
  calendar.set(UCAL_MILLISECOND, 0);
  const UDate result = calendar.getTime(status);
  if (U_FAILURE(status)) return std::nullopt;
  return result;
}

}  // namespace

std::vector<ExportDate> ExportDateWindowRequest::days(const icu::Calendar& sourceCalendar) const {
  std::unique_ptr<icu::Calendar> calendar(sourceCalendar.clone());
  std::vector<ExportDate> result;
  auto day = startOfDay(*calendar, toUDate(startDate));
  const auto last = startOfDay(*calendar, toUDate(endDate));
  if (!day || !last) return result;
  while (*day <= *last) {
    result.push_back(fromUDate(*day));
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(*day, status);
    calendar->add(UCAL_DATE, 1, status);
    const UDate next = calendar->getTime(status);
    if (U_FAILURE(status)) break;
    // Re-anchor on the start of the day so a skipped midnight does not carry
    // its later wall time into the following days.
    const auto anchored = startOfDay(*calendar, next);
    if (!anchored || *anchored <= *day) break;
    day = anchored;
  }
  return result;
}

void to_json(json& j, const ExportRecordReference& value) {
  j = json{{"id", value.id}, {"displayName", value.displayName}};
  if (value.date) j["date"] = internal::encodeDate(*value.date);
}

void from_json(const json& j, ExportRecordReference& value) {
  j.at("id").get_to(value.id);
  value.date = internal::decodeOptionalDate(j, "date");
  j.at("displayName").get_to(value.displayName);
}

void to_json(json& j, const ExportRunFailure& value) {
  j = json{{"reason", value.reason}};
  internal::putOptional(j, "errorDescription", value.errorDescription);
}

void from_json(const json& j, ExportRunFailure& value) {
  j.at("reason").get_to(value.reason);
  internal::getOptional(j, "errorDescription", value.errorDescription);
}

void to_json(json& j, const ExportFailedRecord& value) {
  j = json{{"record", value.record}, {"failure", value.failure}};
}

void from_json(const json& j, ExportFailedRecord& value) {
  j.at("record").get_to(value.record);
  j.at("failure").get_to(value.failure);
}

ExportRunStatus ExportRunResult::status() const {
  if (totalCount == 0) return ExportRunStatus::empty;
  if (successCount == totalCount && !wasCancelled && failedRecords.empty())
    return ExportRunStatus::fullSuccess;
  return successCount > 0 ? ExportRunStatus::partialSuccess : ExportRunStatus::failure;
}

std::optional<ExportRunFailure> ExportRunResult::firstFailure() const {
  if (failedRecords.empty()) return std::nullopt;
  return failedRecords.front().failure;
}

void to_json(json& j, const ExportRunResult& value) {
  j = json{{"successCount", value.successCount},
           {"totalCount", value.totalCount},
           {"filesWritten", value.filesWritten},
           {"failedRecords", value.failedRecords},
           {"warnings", value.warnings},
           {"wasCancelled", value.wasCancelled},
           {"formatsPerRecord", value.formatsPerRecord}};
}

void from_json(const json& j, ExportRunResult& value) {
  j.at("successCount").get_to(value.successCount);
  j.at("totalCount").get_to(value.totalCount);
  j.at("filesWritten").get_to(value.filesWritten);
  j.at("failedRecords").get_to(value.failedRecords);
  j.at("warnings").get_to(value.warnings);
  j.at("wasCancelled").get_to(value.wasCancelled);
  j.at("formatsPerRecord").get_to(value.formatsPerRecord);
}

void to_json(json& j, const ExportProgress& value) {
  j = json{{"phase", value.phase},
           {"currentIndex", value.currentIndex},
           {"totalRecords", value.totalRecords},
           {"successCount", value.successCount},
           {"filesWritten", value.filesWritten}};
  internal::putOptional(j, "currentRecord", value.currentRecord);
  internal::putOptional(j, "currentFormatID", value.currentFormatID);
}

void from_json(const json& j, ExportProgress& value) {
  j.at("phase").get_to(value.phase);
  internal::getOptional(j, "currentRecord", value.currentRecord);
  j.at("currentIndex").get_to(value.currentIndex);
  j.at("totalRecords").get_to(value.totalRecords);
  j.at("successCount").get_to(value.successCount);
  j.at("filesWritten").get_to(value.filesWritten);
  internal::getOptional(j, "currentFormatID", value.currentFormatID);
}

ExportHistoryEvent ExportHistoryEvent::fromResult(const ExportRunResult& result,
                                                  std::string sourceID, ExportDate dateRangeStart,
                                                  ExportDate dateRangeEnd,
                                                  std::optional<std::string> targetLabel,
                                                  std::optional<std::int64_t> fileCount,
                                                  ExportDate timestamp) {
  ExportHistoryEvent event;
  event.id = internal::makeUUID();
  event.timestamp = timestamp;
  event.sourceID = std::move(sourceID);
  event.success = result.successCount > 0;
  event.dateRangeStart = dateRangeStart;
  event.dateRangeEnd = dateRangeEnd;
  event.successCount = result.successCount;
  event.totalCount = result.totalCount;
  event.failure = result.firstFailure();
  event.failedRecords = result.failedRecords;
  event.targetLabel = std::move(targetLabel);
  event.fileCount = fileCount ? fileCount : std::optional<std::int64_t>(result.filesWritten);
  event.warnings = result.warnings;
  event.wasCancelled = result.wasCancelled;
  return event;
}

void to_json(json& j, const ExportHistoryEvent& value) {
  j = json{{"id", value.id},
           {"timestamp", internal::encodeDate(value.timestamp)},
           {"sourceID", value.sourceID},
           {"success", value.success},
           {"dateRangeStart", internal::encodeDate(value.dateRangeStart)},
           {"dateRangeEnd", internal::encodeDate(value.dateRangeEnd)},
           {"successCount", value.successCount},
           {"totalCount", value.totalCount},
           {"failedRecords", value.failedRecords},
           {"warnings", value.warnings},
           {"wasCancelled", value.wasCancelled}};
  internal::putOptional(j, "failure", value.failure);
  internal::putOptional(j, "targetLabel", value.targetLabel);
  internal::putOptional(j, "fileCount", value.fileCount);
}

void from_json(const json& j, ExportHistoryEvent& value) {
  value.id = internal::decodeUUID(j.at("id"));
  value.timestamp = internal::decodeDate(j.at("timestamp"));
  j.at("sourceID").get_to(value.sourceID);
  j.at("success").get_to(value.success);
  value.dateRangeStart = internal::decodeDate(j.at("dateRangeStart"));
  value.dateRangeEnd = internal::decodeDate(j.at("dateRangeEnd"));
  j.at("successCount").get_to(value.successCount);
  j.at("totalCount").get_to(value.totalCount);
  internal::getOptional(j, "failure", value.failure);
  j.at("failedRecords").get_to(value.failedRecords);
  internal::getOptional(j, "targetLabel", value.targetLabel);
  internal::getOptional(j, "fileCount", value.fileCount);
  j.at("warnings").get_to(value.warnings);
  j.at("wasCancelled").get_to(value.wasCancelled);
}

}  // namespace kelvra::ExportKit
