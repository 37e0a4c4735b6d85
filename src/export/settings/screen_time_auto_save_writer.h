#pragma once

// The live formatted auto-export: after each snapshot write, renders the
// chosen sections for the chosen period into one stable file in the export
// folder, and removes its own copies in the other formats.

#include <filesystem>
#include <string>

#include "base/preferences.h"
#include "export/settings/export_settings.h"
#include "store/models.h"

namespace kelvra {

class FormattedAutoExportRendering {
 public:
  virtual ~FormattedAutoExportRendering() = default;
  // The file's content; throws on failure.
  virtual std::string render(const std::vector<ExportSection>& sections, ExportFormat format,
                             const FilterSnapshot& filters, const ExportSettings& settings) = 0;
};

class ScreenTimeAutoSaveWriter {
 public:
  // Paths this writer created, remembered so that only they are ever deleted.
  static constexpr const char* kWrittenFilesKey = "com.corvane.formattedAutoExportWrittenFiles";

  ScreenTimeAutoSaveWriter(PreferencesStore& preferences, std::filesystem::path defaultFolder,
                           FormattedAutoExportRendering& renderer);

  bool shouldRunFormattedAutoExport() const;
  // Never throws; failures are logged and the previous file stays.
  void formattedAutoExport(ExportDate generationTime);
  void removeOtherFormatFiles(const std::filesystem::path& written, const std::string& baseName);

 private:
  void exportBody(ExportDate generationTime);
  PreferencesStore& m_preferences;
  std::filesystem::path m_defaultFolder;
  FormattedAutoExportRendering& m_renderer;
};

}  // namespace kelvra
