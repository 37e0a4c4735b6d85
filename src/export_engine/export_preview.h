#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "export_engine/export_record.h"
#include "export_engine/export_renderer_registry.h"
#include "export_engine/export_run_orchestrator.h"
#include "export_engine/planned_export_file.h"

namespace kelvra::ExportKit {

// File text cut to a head and a tail at user-perceived character boundaries.
struct ExportPreviewDisplayContent {
  static constexpr std::int64_t kDefaultByteLimit = 65536;
  static constexpr std::int64_t kDefaultHeadBudget = 49152;
  static constexpr std::int64_t kDefaultTailBudget = 16384;

  std::string text;
  std::int64_t originalByteCount = 0;
  std::int64_t omittedByteCount = 0;

  ExportPreviewDisplayContent() = default;
  explicit ExportPreviewDisplayContent(std::string_view content,
                                       std::int64_t byteLimit = kDefaultByteLimit,
                                       std::int64_t headBudget = kDefaultHeadBudget,
                                       std::int64_t tailBudget = kDefaultTailBudget);

  static std::string formatByteCount(std::int64_t byteCount);
  bool isTruncated() const { return omittedByteCount > 0; }
  std::string originalSizeLabel() const { return formatByteCount(originalByteCount); }
  std::string omittedSizeLabel() const { return formatByteCount(omittedByteCount); }
  bool operator==(const ExportPreviewDisplayContent&) const = default;
};

// The display content of a text written piece by piece: it keeps the text
// while it fits the byte limit, then only its head and its tail (with a few
// kilobytes more on each side to find character boundaries), so any size
// costs bounded memory. finish() equals the display content of the whole text.
class ExportPreviewDisplaySink final : public ExportTextSink {
 public:
  explicit ExportPreviewDisplaySink(
      std::int64_t byteLimit = ExportPreviewDisplayContent::kDefaultByteLimit,
      std::int64_t headBudget = ExportPreviewDisplayContent::kDefaultHeadBudget,
      std::int64_t tailBudget = ExportPreviewDisplayContent::kDefaultTailBudget);
  void write(std::string_view text) override;
  std::int64_t byteCount() const { return m_byteCount; }
  ExportPreviewDisplayContent finish() const;

 private:
  std::int64_t m_byteLimit;
  std::int64_t m_headBudget;
  std::int64_t m_tailBudget;
  size_t m_headCapacity;
  size_t m_tailCapacity;
  std::string m_head;
  std::string m_tail;
  std::int64_t m_byteCount = 0;
};

struct ExportPreviewDisplayLimits {
  std::int64_t byteLimit = ExportPreviewDisplayContent::kDefaultByteLimit;
  std::int64_t headBudget = ExportPreviewDisplayContent::kDefaultHeadBudget;
  std::int64_t tailBudget = ExportPreviewDisplayContent::kDefaultTailBudget;
};

std::string byteCountLabel(const PlannedExportFile& file);
ExportPreviewDisplayContent previewContent(const PlannedExportFile& file, std::int64_t byteLimit,
                                           std::int64_t headBudget, std::int64_t tailBudget);

struct ExportPreviewSupplementalPlan {
  std::vector<PlannedExportFile> files;
  std::vector<ExportWarning> warnings;
  bool operator==(const ExportPreviewSupplementalPlan&) const = default;
};

struct ExportPreviewRecord {
  ExportRecordReference reference;
  std::vector<PlannedExportFile> files;
  // With display limits: the display content of each file, in file order.
  std::vector<ExportPreviewDisplayContent> displayContents;
  bool operator==(const ExportPreviewRecord&) const = default;
};

struct ExportPreview {
  std::vector<ExportPreviewRecord> records;
  std::vector<ExportWarning> warnings;
  std::int64_t totalRecordCount = 0;
  std::int64_t renderedRecordCount = 0;
  std::int64_t fetchAttemptCount = 0;
  std::int64_t maxRenderedRecords = 0;
  std::int64_t maxFetchAttempts = 0;

  std::map<ExportDate, std::vector<PlannedExportFile>> filesByDate() const {
    std::map<ExportDate, std::vector<PlannedExportFile>> result;
    for (const auto& record : records) {
      if (record.reference.date) result[*record.reference.date] = record.files;
    }
    return result;
  }
  bool operator==(const ExportPreview&) const = default;
};

template <typename Input, ExportRecord Record>
struct ExportPreviewRequest {
  std::vector<Input> recordInputs;
  std::vector<std::string> selectedFormatIDs;
  AnyExportRecordDataSource<Input, Record> dataSource;
  ExportRendererRegistry<Record> rendererRegistry;
  ExportRenderContext renderContext;
  bool requiresFormats = true;
  std::function<ExportRecordReference(const Input&)> recordReference;
  std::function<PlannedExportFile(const Record&, const ExportFormatDescriptor&,
                                  const RenderedExport&)>
      planAggregateFile;
  std::function<ExportPreviewSupplementalPlan(const Record&, const std::vector<PlannedExportFile>&)>
      supplementalFilePlanner;
  // When set, every format is rendered piece by piece into a display sink
  // and only its display content is kept: planAggregateFile then sees an
  // empty content, and the builder sets the planned file's
  // estimatedByteCount to the rendering's size. A preview of any size costs
  // bounded memory this way.
  std::optional<ExportPreviewDisplayLimits> displayLimits;
};

// A dry run of the export pipeline: fetch, render and plan, never write.
template <typename Input, ExportRecord Record>
struct ExportPreviewBuilder {
  std::int64_t maxRenderedRecords = 5;
  std::int64_t maxFetchAttempts = 14;

  explicit ExportPreviewBuilder(std::int64_t maxRendered = 5, std::int64_t maxFetches = 14)
      : maxRenderedRecords(std::max<std::int64_t>(0, maxRendered)),
        maxFetchAttempts(std::max<std::int64_t>(0, maxFetches)) {}

  ExportPreview buildPreview(const ExportPreviewRequest<Input, Record>& request) const {
    ExportPreview preview;
    preview.totalRecordCount = static_cast<std::int64_t>(request.recordInputs.size());
    preview.maxRenderedRecords = maxRenderedRecords;
    preview.maxFetchAttempts = maxFetchAttempts;
    if (request.requiresFormats && request.selectedFormatIDs.empty()) return preview;

    const auto formats = request.rendererRegistry.selectedDescriptors(request.selectedFormatIDs);
    std::int64_t fetches = 0;
    for (auto it = request.recordInputs.rbegin(); it != request.recordInputs.rend(); ++it) {
      if (static_cast<std::int64_t>(preview.records.size()) >= maxRenderedRecords ||
          fetches >= maxFetchAttempts) {
        break;
      }
      auto fetched = request.dataSource.fetch(*it);
      ++fetches;
      preview.warnings.insert(preview.warnings.end(), fetched.warnings.begin(),
                              fetched.warnings.end());
      if (!fetched.record) continue;
      const Record& record = *fetched.record;

      std::vector<PlannedExportFile> files;
      std::vector<ExportPreviewDisplayContent> displays;
      const auto& limits = request.displayLimits;
      for (const auto& format : formats) {
        PlannedExportFile file;
        std::string contentType;
        if (limits) {
          ExportPreviewDisplaySink sink(limits->byteLimit, limits->headBudget, limits->tailBudget);
          contentType = request.rendererRegistry.renderTo(record, format.id, request.renderContext, sink);
          file = request.planAggregateFile(record, format, RenderedExport{{}, contentType});
          file.estimatedByteCount = sink.byteCount();
          displays.push_back(sink.finish());
        } else {
          const auto rendered =
              request.rendererRegistry.render(record, format.id, request.renderContext);
          contentType = rendered.contentType;
          file = request.planAggregateFile(record, format, rendered);
        }
        if (!file.format) file.format = format;
        if (!file.contentType) file.contentType = contentType;
        preview.warnings.insert(preview.warnings.end(), file.warnings.begin(), file.warnings.end());
        files.push_back(std::move(file));
      }
      auto plan = request.supplementalFilePlanner(record, files);
      preview.warnings.insert(preview.warnings.end(), plan.warnings.begin(), plan.warnings.end());
      for (auto& file : plan.files) {
        preview.warnings.insert(preview.warnings.end(), file.warnings.begin(), file.warnings.end());
        if (limits)
          displays.emplace_back(file.content, limits->byteLimit, limits->headBudget, limits->tailBudget);
        files.push_back(std::move(file));
      }
      preview.records.push_back(
          {ExportRecordReference(record.id(), record.date()), std::move(files), std::move(displays)});
    }
    preview.renderedRecordCount = static_cast<std::int64_t>(preview.records.size());
    preview.fetchAttemptCount = fetches;
    return preview;
  }
};

}  // namespace kelvra::ExportKit
