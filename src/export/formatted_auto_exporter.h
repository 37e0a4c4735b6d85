#pragma once

// The live formatted auto-export: after each snapshot write, renders the
// chosen sections for the chosen period into one stable file in the export
// folder, and removes its own copies in the other formats. Local files only:
// it never sends anything to the HTTP endpoint nor reads a secret.

#include <filesystem>
#include <optional>
#include <string>

#include "base/preferences.h"
#include "export/export_coordinator.h"
#include "export/settings/export_settings.h"

namespace kelvra {

class FormattedAutoExporter {
 public:
  // Paths this exporter created, remembered so that only they are ever deleted.
  static constexpr const char* kWrittenFilesKey = "com.corvane.formattedAutoExportWrittenFiles";

  // `coordinator` supplies the data services, clock and app names of every
  // run; each run builds its own coordinator from them with no folder
  // override, no HTTP client and no secret store, reading settings from
  // `preferences`.
  FormattedAutoExporter(PreferencesStore& preferences, ExportCoordinator::Dependencies coordinator);

  // Main thread: whether this cycle should run the export.
  bool shouldRunFormattedAutoExport() const;
  // Off the main thread. Never throws; failures are logged and the previous
  // file stays.
  void formattedAutoExport(ExportDate generationTime);
  void removeOtherFormatFiles(const std::filesystem::path& written, const std::string& baseName);

 private:
  void exportBody(ExportDate generationTime);
  PreferencesStore& m_preferences;
  ExportCoordinator::Dependencies m_coordinator;
};

// Deletes the files named `baseName` with the live auto-export's extensions
// ("csv", "json", "yaml", "md") in `folder`, except `keep`, but only those
// the auto-export wrote (remembered under kWrittenFilesKey), and forgets
// them. A same-named file it did not write is the user's and stays.
// Failures to delete are ignored.
void removeAutoExportFiles(PreferencesStore& preferences, const std::filesystem::path& folder,
                           const std::string& baseName,
                           const std::optional<std::filesystem::path>& keep = std::nullopt);

}  // namespace kelvra
