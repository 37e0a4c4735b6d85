#include "export/settings/screen_time_auto_save_writer.h"

#include <algorithm>
#include <system_error>

#include "base/atomic_file.h"
#include "base/data_access.h"
#include "base/log.h"
#include "base/perf_trace.h"

namespace kelvra {
namespace {

constexpr const char* kLabel = "ScreenTimeAutoSaveWriter.formattedAutoExport";

}  // namespace

ScreenTimeAutoSaveWriter::ScreenTimeAutoSaveWriter(PreferencesStore& preferences,
                                                   std::filesystem::path defaultFolder,
                                                   FormattedAutoExportRendering& renderer)
    : m_preferences(preferences), m_defaultFolder(std::move(defaultFolder)), m_renderer(renderer) {}

bool ScreenTimeAutoSaveWriter::shouldRunFormattedAutoExport() const {
  const auto settings = ExportSettings::load(m_preferences);
  if (settings.autoSaveFormattedExportEnabled != true) {
    PerfTrace::log(std::string(kLabel) + " skipped: not explicitly enabled");
    return false;
  }
  if (!settings.autoSaveExportFormat || !settings.autoSaveExportSections ||
      settings.autoSaveExportSections->sections.empty() || !settings.autoSaveRelativeDateRange) {
    PerfTrace::log(std::string(kLabel) + " skipped: missing meaningful settings");
    return false;
  }
  return true;
}

void ScreenTimeAutoSaveWriter::formattedAutoExport(ExportDate generationTime) {
  DataAccessContext::ScopedDataAccess scope(DataAccessScope::background("formatted-auto-export"));
  const double start = PerfTrace::begin(kLabel);
  try {
    exportBody(generationTime);
  } catch (const std::exception& error) {
    logLine("ScreenTimeAutoSaveWriter",
            std::string("Failed to write formatted auto-export: ") + error.what(), LogLevel::Error);
    return;
  }
  PerfTrace::end(kLabel, start);
}

void ScreenTimeAutoSaveWriter::exportBody(ExportDate generationTime) {
  const auto settings = ExportSettings::load(m_preferences);
  const auto [start, end] =
      dateRange(settings.autoSaveRelativeDateRange.value_or(RelativeDateRange::today), generationTime);
  FilterSnapshot filters;
  filters.startDate = start;
  filters.endDate = end;
  filters.granularity = TimeGranularity::day;
  const auto baseName =
      ExportSettings::sanitizedFilename(settings.autoSaveFilenameTemplate, "screen-time-auto");
  const auto sections = settings.autoSaveExportSections
                            ? settings.autoSaveExportSections->sections
                            : std::vector<ExportSection>{ExportSection::summary, ExportSection::apps,
                                                         ExportSection::categories,
                                                         ExportSection::trends};
  if (sections.empty()) {
    PerfTrace::log(std::string(kLabel) + " skipped: no sections");
    return;
  }
  const auto format = settings.autoSaveExportFormat.value_or(ExportFormat::csv);
  const std::string content = m_renderer.render(sections, format, filters, settings);

  const std::filesystem::path folder = settings.defaultExportDirectoryPath
                                           ? std::filesystem::path(*settings.defaultExportDirectoryPath)
                                           : m_defaultFolder / "kelvra Exports";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error || !std::filesystem::is_directory(folder))
    throw std::runtime_error("Could not create export directory at " + folder.string() + ".");
  const auto file = folder / (baseName + "." + fileExtension(format));
  // Remember before writing, so a crash in between cannot orphan the file.
  auto written = m_preferences.stringListValue(kWrittenFilesKey).value_or(std::vector<std::string>{});
  if (std::find(written.begin(), written.end(), file.string()) == written.end()) {
    written.push_back(file.string());
    m_preferences.setStringList(kWrittenFilesKey, written);
  }
  writeFileAtomically(file, content);
  removeOtherFormatFiles(file, baseName);
}

void ScreenTimeAutoSaveWriter::removeOtherFormatFiles(const std::filesystem::path& written,
                                                      const std::string& baseName) {
  auto remembered =
      m_preferences.stringListValue(kWrittenFilesKey).value_or(std::vector<std::string>{});
  bool changed = false;
  for (const char* extension : {"csv", "json", "yaml", "md"}) {
    const auto candidate = written.parent_path() / (baseName + "." + extension);
    if (candidate == written) continue;
    const auto it = std::find(remembered.begin(), remembered.end(), candidate.string());
    // A same-named file this writer did not create is the user's: keep it.
    if (it == remembered.end()) continue;
    std::error_code error;
    std::filesystem::remove(candidate, error);
    remembered.erase(it);
    changed = true;
  }
  if (changed) m_preferences.setStringList(kWrittenFilesKey, remembered);
}

}  // namespace kelvra
