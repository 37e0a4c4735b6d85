#include "export_engine/export_file_writer.h"

#include "export_engine/internal/text.h"

namespace kelvra::ExportKit {
namespace {

constexpr std::string_view kNotAFileReason = "does not name a file";

std::string wholeText(const ExportTextSource& source) {
  std::string text;
  text.reserve(static_cast<size_t>(source.size()));
  forEachChunk(source, [&](std::string_view piece) { text.append(piece); });
  return text;
}

// Where one planned file goes, vetted before anything is written.
struct WriteTarget {
  std::shared_ptr<const ExportMergeStrategy> strategy;
  std::filesystem::path url;
  bool createdParentDirectory = false;
};

WriteTarget resolveTarget(const PlannedExportFile& file, const ExportDestination& destination,
                          ExportPathSafetyPolicy policy, const ExportMergeStrategies& mergeStrategies) {
  WriteTarget target;
  if (auto it = mergeStrategies.find(file.id); it != mergeStrategies.end()) {
    target.strategy = it->second;
  } else if (auto byRole = mergeStrategies.find(file.role.identifier); byRole != mergeStrategies.end()) {
    target.strategy = byRole->second;
  }
  if (internal::trimWhitespaceAndNewlines(file.relativePath).empty()) {
    throw ExportFileWriterError::emptyRelativePath(file.id);
  }
  const auto base = destination.baseDirectoryURL(policy);
  const auto parts = split(policy, file.relativePath);
  // The destination folder itself is never the target file.
  if (parts.empty() || parts.back() == "." || parts.back() == "..") {
    throw ExportPathTemplateError::invalidPathComponent(file.relativePath, std::string(kNotAFileReason));
  }
  target.url = base;
  for (const auto& part : parts) target.url /= part;
  requireNoNul(target.url);
  return target;
}

void createParent(ExportFileSystem& fileSystem, WriteTarget& target) {
  const auto parent = target.url.parent_path();
  if (!fileSystem.fileExists(parent)) {
    fileSystem.createDirectory(parent);
    target.createdParentDirectory = true;
  }
}

}  // namespace

void ExportMergeStrategy::mergeStreamed(const ExportTextSource& existing, const ExportTextSource& incoming,
                                        const PlannedExportFile& file, ExportTextSink& out) const {
  out.write(merge(wholeText(existing), wholeText(incoming), file));
}

std::vector<ExportFileWriteResult> ExportFileWriter::write(const std::vector<StreamedExportFile>& files,
                                                           const ExportDestination& destination,
                                                           ExportWriteMode mode,
                                                           const ExportMergeStrategies& mergeStrategies) const {
  std::vector<ExportFileWriteResult> results;
  auto writeAll = [&] {
    std::vector<WriteTarget> targets;
    targets.reserve(files.size());
    for (const auto& streamed : files)
      targets.push_back(resolveTarget(streamed.file, destination, safetyPolicy, mergeStrategies));
    for (auto& target : targets) createParent(*fileSystem, target);

    std::vector<std::unique_ptr<ExportStagedFile>> staged;
    for (size_t i = 0; i < files.size(); ++i) {
      const auto& [file, writeContent] = files[i];
      const auto& target = targets[i];
      auto stage = fileSystem->stageFile(target.url);
      ExportFileWriteAction action = ExportFileWriteAction::exported;
      const bool exists = fileSystem->fileExists(target.url);
      if (exists && mode == ExportWriteMode::append) {
        const auto existing = fileSystem->openText(target.url);
        copyRange(*existing, 0, existing->size(), *stage);
        stage->write("\n\n");
        writeContent(*stage);
        action = ExportFileWriteAction::appended;
      } else if (exists && mode == ExportWriteMode::update && target.strategy) {
        const auto existing = fileSystem->openText(target.url);
        // The incoming text goes to a scratch file that is never committed,
        // so the strategy can read it as often as it needs.
        const auto incoming = fileSystem->stageFile(target.url);
        writeContent(*incoming);
        incoming->finish();
        target.strategy->mergeStreamed(*existing, *incoming, file, *stage);
        action = ExportFileWriteAction::updated;
      } else {
        writeContent(*stage);
      }
      stage->finish();
      results.push_back(
          {file.id, file.relativePath, target.url, stage->size(), target.createdParentDirectory, mode, action});
      staged.push_back(std::move(stage));
    }

    // Only now, with every file written, do they go to disk and into place.
    for (const auto& stage : staged) stage->sync();
    size_t committed = 0;
    try {
      for (; committed < staged.size(); ++committed) staged[committed]->commit();
    } catch (...) {
      for (size_t i = 0; i < committed; ++i) staged[i]->revertCommit();
      throw;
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
    ExportWriteMode mode, const ExportMergeStrategies& mergeStrategies, bool atomically) const {
  if (atomically) {
    std::vector<StreamedExportFile> streamed;
    streamed.reserve(files.size());
    for (const auto& file : files) {
      streamed.push_back({file, [&file](ExportTextSink& sink) { sink.write(file.content); }});
    }
    return write(streamed, destination, mode, mergeStrategies);
  }

  std::vector<ExportFileWriteResult> results;
  auto writeAll = [&] {
    for (const auto& file : files) {
      auto target = resolveTarget(file, destination, safetyPolicy, mergeStrategies);
      createParent(*fileSystem, target);

      std::string text;
      ExportFileWriteAction action = ExportFileWriteAction::exported;
      if (!fileSystem->fileExists(target.url)) {
        text = file.content;
      } else {
        switch (mode) {
          case ExportWriteMode::overwrite:
            text = file.content;
            break;
          case ExportWriteMode::append:
            text = fileSystem->readString(target.url) + "\n\n" + file.content;
            action = ExportFileWriteAction::appended;
            break;
          case ExportWriteMode::update:
            if (target.strategy) {
              text = target.strategy->merge(fileSystem->readString(target.url), file.content, file);
              action = ExportFileWriteAction::updated;
            } else {
              text = file.content;
            }
            break;
        }
      }
      fileSystem->writeString(text, target.url, false);
      results.push_back({file.id, file.relativePath, target.url, static_cast<std::int64_t>(text.size()),
                         target.createdParentDirectory, mode, action});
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
