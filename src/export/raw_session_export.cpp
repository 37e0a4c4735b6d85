#include "export/raw_session_export.h"

#include <cstdio>

#include "base/atomic_file.h"
#include "export/export_text.h"
#include "export/kelvra_export_record.h"

namespace kelvra {

namespace {
struct SessionCells {
  std::string app;
  std::string start;
  std::string end;
  std::string duration;
};

SessionCells cellsOf(const RawSession& session, const RawSessionRenderInput& input) {
  const auto format = input.settings.timestampFormat;
  return {exportAppDisplayName(session.appName, input.appDisplayName), formatTimestamp(format, session.startTime),
          formatTimestamp(format, session.endTime), secondsCell(session.durationSeconds)};
}

std::string fieldNames(const std::vector<RawSessionField>& fields) {
  std::string out;
  for (size_t i = 0; i < fields.size(); ++i) out += (i ? ", " : "") + rawValue(fields[i]);
  return out;
}
}  // namespace

std::vector<RawSessionField> rawSessionExportFields(const ExportSettings& settings) {
  const auto found = settings.fieldSelections.find(rawSessionFieldSelectionKey);
  return rawSessionColumns(found == settings.fieldSelections.end() ? std::nullopt
                                                                   : std::optional<ExportFieldSelection>(found->second));
}

std::string renderRawSessionsCSV(const RawSessionRenderInput& input) {
  const auto& options = input.settings.csvOptions;
  const auto fields = rawSessionExportFields(input.settings);
  const char delimiter = delimiterCharacter(options.delimiter);
  std::string out;
  if (options.includeMetadataComments) {
    out += "# kelvra Raw Sessions Export\n# Schema Version: 1\n# Timestamp Format: " +
           displayName(input.settings.timestampFormat) + "\n# Row Count: " + std::to_string(input.sessions.size()) +
           "\n# Generated At: " + exportGeneratedAtString(input.generatedAt) + "\n# Fields: " + fieldNames(fields) +
           "\n\n";
  }
  if (options.includeHeader) {
    std::vector<std::string> names;
    for (const auto field : fields) names.push_back(rawValue(field));
    out += csvLine(names, options) + "\n";
  }
  for (const auto& session : input.sessions) {
    const auto cells = cellsOf(session, input);
    for (size_t i = 0; i < fields.size(); ++i) {
      if (i > 0) out += delimiter;
      switch (fields[i]) {
        default: break;
        case ExportField::appName: out += csvField(cells.app, options); break;
        case ExportField::startTime: out += csvField(cells.start, options); break;
        case ExportField::endTime: out += csvField(cells.end, options); break;
        case ExportField::durationSeconds: out += cells.duration; break;
      }
    }
    out += "\n";
  }
  // With neither comments, header nor rows the file is a single line feed.
  return out.empty() ? "\n" : out;
}

std::string renderRawSessionsJSON(const RawSessionRenderInput& input) {
  using Json = nlohmann::ordered_json;
  const auto& options = input.settings.jsonOptions;
  const auto fields = rawSessionExportFields(input.settings);
  Json sessions = Json::array();
  for (const auto& session : input.sessions) {
    const auto cells = cellsOf(session, input);
    Json object = Json::object();
    for (const auto field : fields) {
      switch (field) {
        default: break;
        case ExportField::appName: object["app_name"] = cells.app; break;
        case ExportField::startTime: object["start_time"] = cells.start; break;
        case ExportField::endTime: object["end_time"] = cells.end; break;
        case ExportField::durationSeconds: object["duration_seconds"] = session.durationSeconds; break;
      }
    }
    sessions.push_back(finishJsonObject(std::move(object), options.sortKeys));
  }
  Json root;
  if (options.structure == JSONStructure::flat) {
    root = std::move(sessions);
  } else {
    root = Json::object();
    root["schema_version"] = 1;
    if (options.includeMetadata) {
      root["title"] = "kelvra Raw Sessions Export";
      root["timestamp_format"] = displayName(input.settings.timestampFormat);
      root["row_count"] = input.sessions.size();
      root["generated_at"] = exportGeneratedAtString(input.generatedAt);
      Json names = Json::array();
      for (const auto field : fields) names.push_back(rawValue(field));
      root["fields"] = std::move(names);
    }
    root["sessions"] = std::move(sessions);
    root = finishJsonObject(std::move(root), options.sortKeys);
  }
  return jsonExportText(root, options.prettyPrint);
}

std::string renderRawSessionsYAML(const RawSessionRenderInput& input) {
  const auto fields = rawSessionExportFields(input.settings);
  const std::string generated = exportGeneratedAtString(input.generatedAt);
  const std::string start = exportDayString(input.filters.startDate);
  const std::string end = exportDayString(input.filters.endDate);
  std::string out = "# kelvra Raw Sessions Export\n# Generated: " + generated + "\n# Date Range: " + start + " - " +
                    end + "\n\nmetadata:\n  schema_version: 1\n  title: Raw Sessions Export\n  generated_at: " +
                    generated + "\n  date_range:\n    start: " + start + "\n    end: " + end +
                    "\n  row_count: " + std::to_string(input.sessions.size()) +
                    "\n  timestamp_format: " + displayName(input.settings.timestampFormat) + "\n  fields:\n";
  for (const auto field : fields) out += "    - " + rawValue(field) + "\n";
  out += "\nsessions:\n";
  for (const auto& session : input.sessions) {
    const auto cells = cellsOf(session, input);
    out += "  - \n";
    for (const auto field : fields) {
      switch (field) {
        default: break;
        case ExportField::appName: out += "    app_name: \"" + yamlEscaped(cells.app) + "\"\n"; break;
        case ExportField::startTime: out += "    start_time: \"" + cells.start + "\"\n"; break;
        case ExportField::endTime: out += "    end_time: \"" + cells.end + "\"\n"; break;
        case ExportField::durationSeconds: out += "    duration_seconds: " + cells.duration + "\n"; break;
      }
    }
  }
  return out;
}

std::string renderRawSessionsMarkdown(const RawSessionRenderInput& input) {
  const auto& options = input.settings.markdownOptions;
  std::vector<std::string> lines{
      markdownHeading(std::string(options.includeEmoji ? "\U0001F4CB " : "") + "Raw Sessions Export", 1,
                      options.headingStyle),
      ""};
  if (options.includeMetadataHeader) {
    double total = 0;
    for (const auto& session : input.sessions) total += session.durationSeconds;
    lines.push_back("**Schema Version:** 1");
    lines.push_back("**Generated:** " + exportGeneratedAtString(input.generatedAt));
    lines.push_back("**Date Range:** " + exportDayString(input.filters.startDate) + " \u2192 " +
                    exportDayString(input.filters.endDate));
    lines.push_back("**Total Sessions:** " + std::to_string(input.sessions.size()));
    lines.push_back("**Total Time:** " + fixedDecimal(total / 3600.0, 1) + " hours");
    lines.emplace_back();
    if (options.includeHorizontalRules) lines.insert(lines.end(), {"---", ""});
  }
  TableRows rows;
  rows.reserve(input.sessions.size());
  for (const auto& session : input.sessions) {
    auto cells = cellsOf(session, input);
    rows.push_back({std::move(cells.app), std::move(cells.start), std::move(cells.end), std::move(cells.duration)});
  }
  const auto table = markdownTable(options.tableStyle, {"App Name", "Start Time", "End Time", "Duration (sec)"},
                                   rows, options.linkAppsToNotes);
  lines.insert(lines.end(), table.begin(), table.end());
  lines.emplace_back();
  lines.push_back(std::string("*") + (options.includeEmoji ? "\u23F1\uFE0F " : "") + "Exported by [kelvra](" +
                  kProductWebAddress + ")*");
  return joinLines(lines);
}

std::string renderRawSessions(const RawSessionRenderInput& input, ExportFormat format) {
  switch (format) {
    case ExportFormat::csv: return renderRawSessionsCSV(input);
    case ExportFormat::json: return renderRawSessionsJSON(input);
    case ExportFormat::yaml: return renderRawSessionsYAML(input);
    case ExportFormat::markdown: return renderRawSessionsMarkdown(input);
    case ExportFormat::obsidian: return obsidianWrapped(renderRawSessionsYAML(input));
  }
  return {};
}

void writeExportFile(const std::filesystem::path& path, const std::string& contents) {
  try {
    writeFileAtomically(path, contents, 0600);
  } catch (const std::exception& error) {
    throw ExportError::writeFailed(path.string(), error.what());
  }
}

}  // namespace kelvra
