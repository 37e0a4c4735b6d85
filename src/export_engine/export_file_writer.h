#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "export_engine/export_destination_access.h"
#include "export_engine/export_file_system.h"
#include "export_engine/export_shared_values.h"
#include "export_engine/planned_export_file.h"

namespace kelvra::ExportKit {

enum class ExportFileWriteAction { exported, appended, updated };
inline constexpr internal::RawValueTable<ExportFileWriteAction, 3> kExportFileWriteActionRawValues{{
    {ExportFileWriteAction::exported, "exported"},
    {ExportFileWriteAction::appended, "appended"},
    {ExportFileWriteAction::updated, "updated"},
}};
KELVRA_EXPORT_RAW_ENUM_CODING(ExportFileWriteAction, kExportFileWriteActionRawValues)

struct ExportFileWriteResult {
  std::string fileID;
  std::string relativePath;
  std::filesystem::path url;
  std::int64_t bytesWritten = 0;
  bool createdParentDirectory = false;
  ExportWriteMode writeMode = ExportWriteMode::overwrite;
  ExportFileWriteAction action = ExportFileWriteAction::exported;
  bool operator==(const ExportFileWriteResult&) const = default;
};

class ExportFileWriterError : public std::runtime_error {
 public:
  static ExportFileWriterError emptyRelativePath(std::string fileID) {
    return ExportFileWriterError(std::move(fileID));
  }
  const std::string& fileID() const { return m_fileID; }
  std::string description() const { return what(); }
  bool operator==(const ExportFileWriterError& other) const { return m_fileID == other.m_fileID; }

 private:
  explicit ExportFileWriterError(std::string fileID)
      : std::runtime_error("Planned export files must provide a destination-relative path."),
        m_fileID(std::move(fileID)) {}
  std::string m_fileID;
};

// Merges an existing file's text with newly planned text (write mode update).
class ExportMergeStrategy {
 public:
  virtual ~ExportMergeStrategy() = default;
  virtual std::string merge(const std::string& existing, const std::string& incoming,
                            const PlannedExportFile& file) const = 0;
  // The same merge for a streamed file: both texts are read from sources and
  // the result is written into `out`. The default reads both whole and calls
  // merge(); a strategy that can work on pieces overrides it.
  virtual void mergeStreamed(const ExportTextSource& existing, const ExportTextSource& incoming,
                             const PlannedExportFile& file, ExportTextSink& out) const;
};

// A planned file whose text is produced while the file is written, so it
// never has to exist whole; `file.content` is not used.
struct StreamedExportFile {
  PlannedExportFile file;
  std::function<void(ExportTextSink&)> writeContent;
};

using ExportMergeStrategies = std::map<std::string, std::shared_ptr<const ExportMergeStrategy>>;

// Writes planned files under a destination, vetting every relative path
// with the safety policy before it is joined. Synchronous; keeps no state.
//
// Atomic writes are all or nothing for the whole batch: every path is vetted
// first, every file is written to a staged file in its folder, and only when
// all of them are written are they renamed over their targets. A failure or
// a cancellation (an exception from a streamed file's writer) before that
// leaves no file of the batch and no staged file behind. Without the atomic
// flag in-memory files are written in place, one after another.
struct ExportFileWriter {
  std::shared_ptr<ExportFileSystem> fileSystem;
  std::shared_ptr<const DestinationAccess> destinationAccess;  // may be null
  ExportPathSafetyPolicy safetyPolicy = ExportPathSafetyPolicy::rejectTraversalAndAbsolutePaths;

  std::vector<ExportFileWriteResult> write(const std::vector<PlannedExportFile>& files,
                                           const ExportDestination& destination,
                                           ExportWriteMode mode,
                                           const ExportMergeStrategies& mergeStrategies,
                                           bool atomically) const;
  std::vector<ExportFileWriteResult> write(const std::vector<PlannedExportFile>& files,
                                           const ExportDestination& destination,
                                           bool atomically) const;
  // Streamed files are always written atomically, as one batch.
  std::vector<ExportFileWriteResult> write(const std::vector<StreamedExportFile>& files,
                                           const ExportDestination& destination,
                                           ExportWriteMode mode,
                                           const ExportMergeStrategies& mergeStrategies) const;
  ExportFileWriteResult writeFile(const PlannedExportFile& file,
                                  const ExportDestination& destination, ExportWriteMode mode,
                                  std::shared_ptr<const ExportMergeStrategy> strategy,
                                  bool atomically) const;
  ExportFileWriteResult writeFile(const PlannedExportFile& file,
                                  const ExportDestination& destination, bool atomically) const;
};

}  // namespace kelvra::ExportKit
