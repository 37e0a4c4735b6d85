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

// The one render operation behind every format's renderer. Only JSON can fail.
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

std::string obsidianWrapped(const std::string& yaml);
std::string filterSummary(const FilterSnapshot& filters);
std::string sectionEmoji(const std::string& sectionTitle, bool includeEmoji);

inline constexpr const char* kProductWebAddress = "https://kelvra.app";

}  // namespace kelvra
