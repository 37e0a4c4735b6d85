#pragma once

// What the export screen shows before a run: per file its name, format, size
// and content (shortened in the middle when large). Same planning as a run;
// nothing is written.

#include <string>
#include <vector>

#include "export/kelvra_export_record.h"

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

// Throws ExportError::unsupportedDestination when no format is given.
KelvraExportPreview makeExportPreview(const KelvraExportRecord& record, const std::vector<ExportFormat>& formats,
                                      const std::string& baseName);

}  // namespace kelvra
