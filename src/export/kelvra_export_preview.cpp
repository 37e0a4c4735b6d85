#include "export/kelvra_export_preview.h"

#include "export/export_coordinator.h"
#include "export_engine/export_preview.h"

namespace kelvra {

KelvraExportPreview makeExportPreview(const KelvraExportRecord& record, const std::vector<ExportFormat>& formats,
                                      const std::string& baseName) {
  if (orderedUniqueFormats(formats).empty()) throw ExportError::unsupportedDestination();
  KelvraExportPreview preview;
  preview.totalRecordCount = 1;
  preview.renderedRecordCount = 1;
  for (const auto& [format, file] : planExportFiles(record, formats, baseName)) {
    const ExportKit::ExportPreviewDisplayContent display(file.content, 65536, 49152, 16384);
    KelvraExportPreviewFile entry;
    entry.id = file.id;
    entry.filename = file.fileName();
    entry.formatName = file.displayName ? *file.displayName : (file.format ? file.format->displayName : "Export");
    entry.sizeLabel = ExportKit::ExportPreviewDisplayContent::formatByteCount(file.byteCount());
    entry.content = display.text;
    entry.isTruncated = display.isTruncated();
    entry.omittedSizeLabel = display.omittedSizeLabel();
    entry.originalSizeLabel = display.originalSizeLabel();
    preview.files.push_back(std::move(entry));
  }
  return preview;
}

}  // namespace kelvra
