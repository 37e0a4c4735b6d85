#pragma once

// What the export screen shows before a run: per file its name, format, size
// and content (shortened in the middle when large). Same planning as a run;
// nothing is written.

#include <map>
#include <string>
#include <vector>

#include "export/kelvra_export_record.h"
#include "export_engine/planned_export_file.h"

namespace kelvra {

struct KelvraExportPreviewFile {
  std::string id;
  std::string filename;
  std::string formatName;
  std::string sizeLabel;
  std::string content;
  bool isTruncated = false;
  std::string omittedSizeLabel;
  std::string originalSizeLabel;
  friend bool operator==(const KelvraExportPreviewFile&, const KelvraExportPreviewFile&) = default;
};

struct KelvraExportPreview {
  std::vector<KelvraExportPreviewFile> files;
  std::vector<std::string> warnings;
  int totalRecordCount = 0;
  int renderedRecordCount = 0;
  friend bool operator==(const KelvraExportPreview&, const KelvraExportPreview&) = default;
};

// The aggregate file the preview plans for one format: named from the
// resolved file names (else base name + extension), like a real run's file.
ExportKit::PlannedExportFile planPreviewAggregateFile(const std::map<std::string, std::string>& fileNames,
                                                      const std::string& baseName, const KelvraExportRecord& record,
                                                      const ExportKit::ExportFormatDescriptor& descriptor,
                                                      const ExportKit::RenderedExport& rendered);

// Runs the engine's preview builder (at most 5 records rendered, 14
// fetched) over the record. Throws ExportError::unsupportedDestination when
// no format is given, and whatever rendering or path planning throws.
KelvraExportPreview makeExportPreview(const KelvraExportRecord& record, const std::vector<ExportFormat>& formats,
                                      const std::string& baseName);

}  // namespace kelvra
