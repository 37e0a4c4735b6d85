#include "export_engine/export_file_writer.h"

#include "export_engine/internal/text.h"

namespace kelvra::ExportKit {
namespace {

constexpr std::string_view kNotAFileReason = "does not name a file";

}  // namespace

std::vector<ExportFileWriteResult> ExportFileWriter::write(
    const std::vector<PlannedExportFile>& files, const ExportDestination& destination,
    ExportWriteMode mode, const ExportMergeStrategies& mergeStrategies, bool atomically) const {
  std::vector<ExportFileWriteResult> results;
  auto writeAll = [&] {
    for (const auto& file : files) {
      std::shared_ptr<const ExportMergeStrategy> strategy;
      if (auto it = mergeStrategies.find(file.id); it != mergeStrategies.end()) {
        strategy = it->second;
      } else if (auto byRole = mergeStrategies.find(file.role.identifier);
                 byRole != mergeStrategies.end()) {
        strategy = byRole->second;
      }

      if (internal::trimWhitespaceAndNewlines(file.relativePath).empty()) {
        throw ExportFileWriterError::emptyRelativePath(file.id);
      }
      const auto base = destination.baseDirectoryURL(safetyPolicy);
      const auto parts = split(safetyPolicy, file.relativePath);
      // The destination folder itself is never the target file.
      if (parts.empty() || parts.back() == "." || parts.back() == "..") {
        throw ExportPathTemplateError::invalidPathComponent(file.relativePath,
                                                            std::string(kNotAFileReason));
      }
      std::filesystem::path url = base;
      for (const auto& part : parts) url /= part;
      requireNoNul(url);

      const auto parent = url.parent_path();
      bool createdParentDirectory = false;
      if (!fileSystem->fileExists(parent)) {
        fileSystem->createDirectory(parent);
        createdParentDirectory = true;
      }

      std::string text;
      ExportFileWriteAction action = ExportFileWriteAction::exported;
      if (!fileSystem->fileExists(url)) {
        text = file.content;
      } else {
        switch (mode) {
          case ExportWriteMode::overwrite:
            text = file.content;
            break;
          case ExportWriteMode::append:
            text = fileSystem->readString(url) + "\n\n" + file.content;
            action = ExportFileWriteAction::appended;
            break;
          case ExportWriteMode::update:
            if (strategy) {
              text = strategy->merge(fileSystem->readString(url), file.content, file);
              action = ExportFileWriteAction::updated;
            } else {
              text = file.content;
            }
            break;
        }
      }
      fileSystem->writeString(text, url, atomically);
      results.push_back({file.id, file.relativePath, url, static_cast<std::int64_t>(text.size()),
                         createdParentDirectory, mode, action});
    }
  };

  if (destinationAccess) {
    destinationAccess->withAccess(destination.rootURL, writeAll);
  } else {
    writeAll();
  }
  return results;
}

std::vector<ExportFileWriteResult> ExportFileWriter::write(
    const std::vector<PlannedExportFile>& files, const ExportDestination& destination,
    bool atomically) const {
  return write(files, destination, ExportWriteMode::overwrite, {}, atomically);
}

ExportFileWriteResult ExportFileWriter::writeFile(
    const PlannedExportFile& file, const ExportDestination& destination, ExportWriteMode mode,
    std::shared_ptr<const ExportMergeStrategy> strategy, bool atomically) const {
  ExportMergeStrategies strategies;
  if (strategy) strategies.emplace(file.id, std::move(strategy));
  return write({file}, destination, mode, strategies, atomically).front();
}

ExportFileWriteResult ExportFileWriter::writeFile(const PlannedExportFile& file,
                                                  const ExportDestination& destination,
                                                  bool atomically) const {
  return writeFile(file, destination, ExportWriteMode::overwrite, nullptr, atomically);
}

}  // namespace kelvra::ExportKit
