#include "export/formatted_auto_exporter.h"

#include <algorithm>
#include <system_error>

#include "base/data_access.h"
#include "base/log.h"
#include "base/perf_trace.h"

namespace kelvra {
namespace {

constexpr const char* kLabel = "ScreenTimeAutoSaveWriter.formattedAutoExport";

}  // namespace

FormattedAutoExporter::FormattedAutoExporter(PreferencesStore& preferences,
                                             ExportCoordinator::Dependencies coordinator)
    : m_preferences(preferences), m_coordinator(std::move(coordinator)) {
  m_coordinator.outputDirectoryOverride.reset();
  m_coordinator.externalAPIClient = nullptr;
  m_coordinator.externalAPICredentialStore = nullptr;
  m_coordinator.loadSettings = [&preferences] { return ExportSettings::load(preferences); };
}

bool FormattedAutoExporter::shouldRunFormattedAutoExport() const {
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

void FormattedAutoExporter::formattedAutoExport(ExportDate generationTime) {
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

void FormattedAutoExporter::exportBody(ExportDate generationTime) {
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

  const ExportCoordinator coordinator(m_coordinator);
  const CombinedExportRequest request{sections, format, baseName, false};
  const auto [record, fileName] = coordinator.buildCombinedExport(request, filters, settings, nullptr);
  const auto folder = coordinator.outputDirectory(std::nullopt);
  // Remember before writing, so a crash in between cannot orphan the file.
  const auto expected = folder / (fileName + "." + fileExtension(format));
  auto written = m_preferences.stringListValue(kWrittenFilesKey).value_or(std::vector<std::string>{});
  if (std::find(written.begin(), written.end(), expected.string()) == written.end()) {
    written.push_back(expected.string());
    m_preferences.setStringList(kWrittenFilesKey, written);
  }
  const auto files = exportRecordWithExportKit(record, {format}, fileName, folder, privateExportFileWriter());
  if (files.empty()) throw ExportError::unsupportedDestination();
  removeOtherFormatFiles(files.front().second, baseName);
}

void FormattedAutoExporter::removeOtherFormatFiles(const std::filesystem::path& written,
                                                      const std::string& baseName) {
  removeAutoExportFiles(m_preferences, written.parent_path(), baseName, written);
}

void removeAutoExportFiles(PreferencesStore& preferences, const std::filesystem::path& folder,
                           const std::string& baseName, const std::optional<std::filesystem::path>& keep) {
  auto remembered =
      preferences.stringListValue(FormattedAutoExporter::kWrittenFilesKey).value_or(std::vector<std::string>{});
  bool changed = false;
  for (const char* extension : {"csv", "json", "yaml", "md"}) {
    const auto candidate = folder / (baseName + "." + extension);
    if (keep && candidate == *keep) continue;
    const auto it = std::find(remembered.begin(), remembered.end(), candidate.string());
    // A same-named file this writer did not create is the user's: keep it.
    if (it == remembered.end()) continue;
    std::error_code error;
    std::filesystem::remove(candidate, error);
    remembered.erase(it);
    changed = true;
  }
  if (changed) preferences.setStringList(FormattedAutoExporter::kWrittenFilesKey, remembered);
}

}  // namespace kelvra
