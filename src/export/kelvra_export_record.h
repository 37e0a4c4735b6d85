#pragma once

// What the application hands to the export engine: one report, or the
// reports of a combined export, with the filter and settings behind them.

#include <map>
#include <string>
#include <variant>
#include <vector>

#include "export/export_format.h"
#include "export/export_section.h"
#include "export/export_settings.h"
#include "export_engine/export_text_stream.h"
#include "store/models.h"

namespace kelvra {

struct CombinedExportPayload {
  std::map<ExportSection, ExportReport> reports;
  std::vector<ExportSection> sections;  // output order; may name sections without a report
};

struct KelvraExportRecord {
  std::string id;
  std::string title;
  ExportDate generatedAt{};
  FilterSnapshot filters;
  ExportSettings settings;
  std::variant<ExportReport, CombinedExportPayload> payload;
};

struct RenderedText {
  std::string content;
  std::string contentType;
};

std::string contentType(ExportFormat format);
std::string destinationTitle(NavigationDestination destination);

struct ExportRowObserver;

// The one render operation behind every format's renderer: writes the record
// in the format into the sink piece by piece. Tables with a row source are
// read while they are written; the observer (may be null) is ticked per row
// and may cancel. Throws what a row source throws and ExportCancelledError.
void writeExportRecord(const KelvraExportRecord& record, ExportFormat format, ExportKit::ExportTextSink& sink,
                       const ExportRowObserver* observer = nullptr);
// The same text, whole.
RenderedText renderExportRecord(const KelvraExportRecord& record, ExportFormat format);

std::string renderReportCSV(const ExportReport& report, const ExportSettings& settings);
std::string renderReportJSON(const ExportReport& report, const ExportSettings& settings);
std::string renderReportYAML(const ExportReport& report, const KelvraExportRecord& record);
std::string renderReportMarkdown(const ExportReport& report, const KelvraExportRecord& record);

std::string renderCombinedCSV(const CombinedExportPayload& combined, const ExportSettings& settings,
                              ExportDate generatedAt);
std::string renderCombinedJSON(const CombinedExportPayload& combined, const KelvraExportRecord& record);
std::string renderCombinedYAML(const CombinedExportPayload& combined, const KelvraExportRecord& record);
std::string renderCombinedMarkdown(const CombinedExportPayload& combined, const KelvraExportRecord& record);

// The Obsidian file of a YAML text: a front-matter block holding the text
// with its line breaks trimmed at both ends. Breaks at the end are held back
// until text follows them, so a streamed text is wrapped exactly as a whole
// one.
class ObsidianFrontMatterSink final : public ExportKit::ExportTextSink {
 public:
  explicit ObsidianFrontMatterSink(ExportKit::ExportTextSink& out);
  void write(std::string_view text) override;
  void finish();

 private:
  void writeContent(std::string_view content);
  ExportKit::ExportTextSink& m_out;
  std::string m_held;
  bool m_started = false;
};
std::string obsidianWrapped(const std::string& yaml);
std::string filterSummary(const FilterSnapshot& filters);
std::string sectionEmoji(const std::string& sectionTitle, bool includeEmoji);

inline constexpr const char* kProductWebAddress = "https://kelvra.app";

}  // namespace kelvra
