#pragma once

// The raw-session files: one file of the filter's recorded sessions in one
// format. Rendering is pure; writing is atomic with mode 0600.

#include <filesystem>
#include <string>
#include <vector>

#include "export/export_format.h"
#include "export/export_section_builders.h"
#include "export/export_settings.h"
#include "store/analytics_types.h"

namespace kelvra {

// The columns chosen under the "details" key, in candidate order; all four
// when nothing (or nothing known) is selected.
std::vector<RawSessionField> rawSessionExportFields(const ExportSettings& settings);

struct RawSessionRenderInput {
  const std::vector<RawSession>& sessions;
  const ExportSettings& settings;
  const FilterSnapshot& filters;
  const AppDisplayNameLookup& appDisplayName;
  ExportDate generatedAt;
};

std::string renderRawSessionsCSV(const RawSessionRenderInput& input);
std::string renderRawSessionsJSON(const RawSessionRenderInput& input);
std::string renderRawSessionsYAML(const RawSessionRenderInput& input);
std::string renderRawSessionsMarkdown(const RawSessionRenderInput& input);
std::string renderRawSessions(const RawSessionRenderInput& input, ExportFormat format);

// Writes atomically with mode 0600; throws ExportError::writeFailed.
void writeExportFile(const std::filesystem::path& path, const std::string& contents);

}  // namespace kelvra
