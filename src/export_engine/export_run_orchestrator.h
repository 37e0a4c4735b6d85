#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "export_engine/export_record.h"
#include "export_engine/export_shared_values.h"

namespace kelvra::ExportKit {

// Thrown by a data source, writer, renderer or planner when its run was
// cancelled; the orchestrator turns it into wasCancelled, never a failure.
class ExportCancelled : public std::exception {
 public:
  const char* what() const noexcept override { return "The export was cancelled."; }
};

template <typename Record>
struct ExportFetchedRecord {
  std::optional<Record> record;
  std::vector<ExportWarning> warnings;
};

struct ExportRunWriteContext {
  std::vector<std::string> formatIDs;
  std::optional<ExportDestination> destination;
  ExportWriteMode writeMode = ExportWriteMode::overwrite;
};

struct ExportRecordWriteSummary {
  std::int64_t filesWritten = 0;
  std::vector<ExportWarning> warnings;
  bool operator==(const ExportRecordWriteSummary&) const = default;
};

template <typename S>
concept ExportRecordDataSource = requires(const S& source, const typename S::Input& input) {
  typename S::Input;
  typename S::Record;
  requires ExportRecord<typename S::Record>;
  { source.fetch(input) } -> std::same_as<ExportFetchedRecord<typename S::Record>>;
};

template <typename W>
concept ExportRecordWriter = requires(const W& writer, const typename W::Record& record,
                                      const ExportRunWriteContext& context) {
  typename W::Record;
  requires ExportRecord<typename W::Record>;
  { writer.write(record, context) } -> std::same_as<ExportRecordWriteSummary>;
};

template <typename InputType, ExportRecord RecordType>
struct AnyExportRecordDataSource {
  using Input = InputType;
  using Record = RecordType;
  using FetchClosure = std::function<ExportFetchedRecord<Record>(const Input&)>;

  explicit AnyExportRecordDataSource(FetchClosure fetch) : fetchClosure(std::move(fetch)) {}
  template <ExportRecordDataSource Source>
  requires std::same_as<typename Source::Input, Input> &&
      std::same_as<typename Source::Record, Record>
  static AnyExportRecordDataSource erasing(Source source) {
    return AnyExportRecordDataSource([source](const Input& input) { return source.fetch(input); });
  }

  ExportFetchedRecord<Record> fetch(const Input& input) const { return fetchClosure(input); }

  const FetchClosure fetchClosure;
};

template <ExportRecord RecordType>
struct AnyExportRecordWriter {
  using Record = RecordType;
  using WriteClosure =
      std::function<ExportRecordWriteSummary(const Record&, const ExportRunWriteContext&)>;

  explicit AnyExportRecordWriter(WriteClosure write) : writeClosure(std::move(write)) {}
  template <ExportRecordWriter Writer>
  requires std::same_as<typename Writer::Record, Record>
  static AnyExportRecordWriter erasing(Writer writer) {
    return AnyExportRecordWriter(
        [writer](const Record& record, const ExportRunWriteContext& context) {
          return writer.write(record, context);
        });
  }

  ExportRecordWriteSummary write(const Record& record, const ExportRunWriteContext& context) const {
    return writeClosure(record, context);
  }

  const WriteClosure writeClosure;
};

template <typename Input>
struct ExportRunRequest {
  std::vector<Input> recordInputs;
  std::vector<std::string> formatIDs;
  std::optional<ExportDestination> destination;
  ExportWriteMode writeMode = ExportWriteMode::overwrite;
  bool requiresDestination = false;
  bool requiresFormats = false;
  std::function<ExportRecordReference(const Input&)> recordReference;
};

using ExportFailureMapper = std::function<ExportRunFailure(std::exception_ptr)>;
using ExportProgressObserver = std::function<void(const ExportProgress&)>;

// Runs one export, record after record, on the calling thread. Never throws
// for a record's problems: they end up in the result. Cancellation is
// cooperative through the stop token and ExportCancelled.
template <typename Input, ExportRecord Record>
struct ExportRunOrchestrator {
  AnyExportRecordDataSource<Input, Record> dataSource;
  AnyExportRecordWriter<Record> writer;
  ExportFailureMapper failureMapper;

  ExportRunResult run(const ExportRunRequest<Input>& request,
                      const ExportProgressObserver& observer = {},
                      std::stop_token stopToken = {}) const {
    const auto n = static_cast<std::int64_t>(request.recordInputs.size());
    ExportRunResult result;
    result.totalCount = n;
    result.formatsPerRecord = static_cast<std::int64_t>(request.formatIDs.size());

    auto report = [&](ExportProgressPhase phase,
                      const std::optional<ExportRecordReference>& reference, std::int64_t index,
                      std::optional<std::string> formatID = std::nullopt) {
      if (!observer) return;
      observer(ExportProgress{phase, reference, index, n, result.successCount, result.filesWritten,
                              std::move(formatID)});
    };
    auto finish = [&](bool cancelled) {
      report(ExportProgressPhase::completed, std::nullopt, 0);
      result.wasCancelled = cancelled;
      return result;
    };

    report(ExportProgressPhase::planning, std::nullopt, 0);
    if (stopToken.stop_requested()) return finish(true);

    std::optional<ExportRunFailure> validationFailure;
    if (request.requiresDestination && !request.destination) {
      validationFailure = ExportRunFailure{ExportRunFailureReason::noDestination, std::nullopt};
    } else if (request.requiresFormats && request.formatIDs.empty()) {
      validationFailure =
          ExportRunFailure{ExportRunFailureReason::noFormatsSelected,
                           std::string("At least one export format must be selected")};
    }
    if (validationFailure) {
      for (size_t i = 0; i < request.recordInputs.size(); ++i) {
        const auto reference = request.recordReference(request.recordInputs[i]);
        report(ExportProgressPhase::fetching, reference, static_cast<std::int64_t>(i) + 1);
        result.failedRecords.push_back({reference, *validationFailure});
      }
      return finish(false);
    }

    const ExportRunWriteContext context{request.formatIDs, request.destination, request.writeMode};
    for (size_t i = 0; i < request.recordInputs.size(); ++i) {
      if (stopToken.stop_requested()) return finish(true);
      const auto& input = request.recordInputs[i];
      const auto reference = request.recordReference(input);
      const auto index = static_cast<std::int64_t>(i) + 1;
      report(ExportProgressPhase::fetching, reference, index);

      std::optional<ExportFetchedRecord<Record>> fetched;
      try {
        fetched.emplace(dataSource.fetch(input));
      } catch (const ExportCancelled&) {
        return finish(true);
      } catch (...) {
        result.failedRecords.push_back({reference, failureMapper(std::current_exception())});
        continue;
      }
      result.warnings.insert(result.warnings.end(), fetched->warnings.begin(),
                             fetched->warnings.end());
      if (!fetched->record) {
        result.failedRecords.push_back(
            {reference, ExportRunFailure{ExportRunFailureReason::noData, std::nullopt}});
        continue;
      }
      if (stopToken.stop_requested()) return finish(true);

      for (const auto& formatID : request.formatIDs) {
        report(ExportProgressPhase::rendering, reference, index, formatID);
      }
      report(ExportProgressPhase::writing, reference, index);

      ExportRecordWriteSummary summary;
      try {
        summary = writer.write(*fetched->record, context);
      } catch (const ExportCancelled&) {
        return finish(true);
      } catch (...) {
        result.failedRecords.push_back({reference, failureMapper(std::current_exception())});
        continue;
      }
      result.successCount += 1;
      result.filesWritten += summary.filesWritten;
      result.warnings.insert(result.warnings.end(), summary.warnings.begin(),
                             summary.warnings.end());
    }
    return finish(false);
  }
};

}  // namespace kelvra::ExportKit
