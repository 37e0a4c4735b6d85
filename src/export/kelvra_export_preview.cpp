#include "export/kelvra_export_preview.h"

#include <map>
#include <memory>

#include "export/export_coordinator.h"
#include "export_engine/export_path_template.h"
#include "export_engine/export_preview.h"

namespace kelvra {

ExportKit::PlannedExportFile planPreviewAggregateFile(const std::map<std::string, std::string>& fileNames,
                                                      const std::string& baseName, const KelvraExportRecord& record,
                                                      const ExportKit::ExportFormatDescriptor& descriptor,
                                                      const ExportKit::RenderedExport& rendered) {
  const auto named = fileNames.find(descriptor.id);
  const std::string name = named != fileNames.end() ? named->second : baseName + "." + descriptor.fileExtension;
  ExportKit::PlannedExportFile file;
  file.id = record.id + "-" + descriptor.id;
  file.role = ExportKit::PlannedExportFile::Role::aggregate(descriptor.id);
  file.relativePath = ExportKit::components(ExportKit::ExportPathSafetyPolicy::rejectTraversalAndAbsolutePaths, {name});
  file.content = rendered.content;
  file.contentType = rendered.contentType;
  file.format = descriptor;
  file.displayName = descriptor.displayName;
  file.estimatedByteCount = static_cast<std::int64_t>(rendered.content.size());
  return file;
}

namespace {
KelvraExportPreviewFile previewFile(const ExportKit::PlannedExportFile& file,
                                    const ExportKit::ExportPreviewDisplayContent& display) {
  KelvraExportPreviewFile entry;
  entry.id = file.id;
  entry.filename = file.fileName();
  entry.formatName = file.displayName ? *file.displayName : (file.format ? file.format->displayName : "Export");
  entry.sizeLabel = ExportKit::ExportPreviewDisplayContent::formatByteCount(file.byteCount());
  entry.content = display.text;
  entry.isTruncated = display.omittedByteCount > 0;
  entry.omittedSizeLabel = display.omittedSizeLabel();
  entry.originalSizeLabel = display.originalSizeLabel();
  return entry;
}
}  // namespace

KelvraExportPreview makeExportPreview(const KelvraExportRecord& record, const std::vector<ExportFormat>& formats,
                                      const std::string& baseName) {
  using namespace ExportKit;
  const auto ordered = orderedUniqueFormats(formats);
  if (ordered.empty()) throw ExportError::unsupportedDestination();
  auto registry = makeExportRendererRegistry();
  std::vector<std::string> ids;
  for (const auto format : ordered) ids.push_back(exportDescriptor(format).id);
  std::map<std::string, std::string> fileNames;
  for (const auto& resolved : registry.resolveFormats(baseName, ids)) fileNames[resolved.descriptor.id] = resolved.filename;

  const auto shared = std::make_shared<const KelvraExportRecord>(record);
  ExportPreviewRequest<std::string, EngineExportRecord> request{
      {record.id},
      ids,
      AnyExportRecordDataSource<std::string, EngineExportRecord>([shared](const std::string&) {
        return ExportFetchedRecord<EngineExportRecord>{EngineExportRecord{shared}, {}};
      }),
      std::move(registry),
      ExportRenderContext::current(),
      true,
      [reference = exportRecordReference(record)](const std::string&) { return reference; },
      [&fileNames, &baseName](const EngineExportRecord& engineRecord, const ExportFormatDescriptor& descriptor,
                              const RenderedExport& rendered) {
        return planPreviewAggregateFile(fileNames, baseName, *engineRecord.record, descriptor, rendered);
      },
      [](const EngineExportRecord&, const std::vector<PlannedExportFile>&) { return ExportPreviewSupplementalPlan{}; },
      // Each file is rendered piece by piece into its display content, so a
      // preview of millions of rows holds only what it shows.
      ExportPreviewDisplayLimits{65536, 49152, 16384},
  };
  const auto enginePreview = ExportPreviewBuilder<std::string, EngineExportRecord>(5, 14).buildPreview(request);

  KelvraExportPreview preview;
  for (const auto& previewed : enginePreview.records)
    for (size_t i = 0; i < previewed.files.size(); ++i)
      preview.files.push_back(previewFile(previewed.files[i], previewed.displayContents.at(i)));
  for (const auto& warning : enginePreview.warnings) preview.warnings.push_back(warning.message);
  preview.totalRecordCount = static_cast<int>(enginePreview.totalRecordCount);
  preview.renderedRecordCount = static_cast<int>(enginePreview.renderedRecordCount);
  return preview;
}

}  // namespace kelvra
