#pragma once

// The raw-session files: one file of the filter's recorded sessions in one
// format. Sessions are written as they are read; files are written
// atomically with mode 0600.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "export/export_format.h"
#include "export/export_row_source.h"
#include "export/export_section_builders.h"
#include "export/export_settings.h"
#include "export_engine/export_text_stream.h"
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

// The sessions of the filter as rows of rawSessionCells, read from the data
// service when first walked (its query runs then, so the service must outlive
// the rows) and spooled for a second walk.
std::shared_ptr<const ExportRowSource> rawSessionRows(ScreenTimeDataServing& data, const FilterSnapshot& filters,
                                                      ExportTimestampFormat timestampFormat,
                                                      AppDisplayNameLookup appDisplayName);

struct RawSessionStreamInput {
  const ExportRowSource& sessions;  // rows of rawSessionCells
  const ExportSettings& settings;
  const FilterSnapshot& filters;
  ExportDate generatedAt;
};

// Writes the file's text into the sink as the sessions are read. Layouts
// that state the row count or the total time first go over the sessions
// twice. Throws what reading throws and ExportCancelledError.
void writeRawSessions(const RawSessionStreamInput& input, ExportFormat format, ExportKit::ExportTextSink& sink,
                      const ExportRowObserver* observer = nullptr);

// Writes atomically with mode 0600; throws ExportError::writeFailed.
void writeExportFile(const std::filesystem::path& path, const std::string& contents);
// The same for a text written piece by piece: nothing is left at `path`
// (nor beside it) when `write` throws, and its error passes through.
void writeExportFile(const std::filesystem::path& path,
                     const std::function<void(ExportKit::ExportTextSink&)>& write);

}  // namespace kelvra
