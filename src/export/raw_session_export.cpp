#include "export/raw_session_export.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "export/export_text.h"
#include "export/kelvra_export_record.h"
#include "export_engine/export_file_system.h"

namespace kelvra {

namespace {

// The cells of one session as every layout needs them.
enum Cell { kApp, kStart, kEnd, kDuration, kJSONDuration, kExactDuration, kCellCount };

void rawSessionCells(const RawSession& session, ExportTimestampFormatter& timestamps,
                     const AppDisplayNameLookup& appDisplayName, ExportRow& cells) {
  cells.resize(kCellCount);
  cells[kApp] = exportAppDisplayName(session.appName, appDisplayName);
  timestamps.format(session.startTime, cells[kStart]);
  timestamps.format(session.endTime, cells[kEnd]);
  cells[kDuration] = secondsCell(session.durationSeconds);
  cells[kJSONDuration] = nlohmann::ordered_json(session.durationSeconds).dump();
  // Shortest text that reads back as the same double, for the total.
  char digits[32];
  cells[kExactDuration].assign(digits, std::to_chars(digits, digits + sizeof digits, session.durationSeconds).ptr);
}

class SessionListRows final : public ExportRowSource {
 public:
  SessionListRows(const std::vector<RawSession>& sessions, ExportTimestampFormat format,
                  const AppDisplayNameLookup& appDisplayName)
      : m_sessions(sessions), m_format(format), m_appDisplayName(appDisplayName) {}
  void forEachRow(const ExportRowVisitor& visit) const override {
    ExportTimestampFormatter timestamps(m_format);
    ExportRow cells;
    for (const auto& session : m_sessions) {
      rawSessionCells(session, timestamps, m_appDisplayName, cells);
      visit(cells);
    }
  }

 private:
  const std::vector<RawSession>& m_sessions;
  ExportTimestampFormat m_format;
  const AppDisplayNameLookup& m_appDisplayName;
};

std::string fieldNames(const std::vector<RawSessionField>& fields) {
  std::string out;
  for (size_t i = 0; i < fields.size(); ++i) out += (i ? ", " : "") + rawValue(fields[i]);
  return out;
}

struct SessionTotals {
  std::int64_t count = 0;
  double seconds = 0;
};

// A first walk over the sessions, for the layouts that state these first.
SessionTotals totalsOf(const ExportRowSource& sessions, ExportRowTicker& ticker) {
  SessionTotals totals;
  sessions.forEachRow([&](const ExportRow& cells) {
    ticker.tick();
    ++totals.count;
    double seconds = 0;
    const auto& text = cells[kExactDuration];
    std::from_chars(text.data(), text.data() + text.size(), seconds);
    totals.seconds += seconds;
  });
  return totals;
}

void forEachSession(const RawSessionStreamInput& input, ExportRowTicker& ticker, const ExportRowVisitor& visit) {
  input.sessions.forEachRow([&](const ExportRow& cells) {
    ticker.tick();
    visit(cells);
  });
}

void writeCSV(const RawSessionStreamInput& input, ExportTextWriter& out, ExportRowTicker& ticker) {
  const auto& options = input.settings.csvOptions;
  const auto fields = rawSessionExportFields(input.settings);
  const char delimiter = delimiterCharacter(options.delimiter);
  bool any = false;
  if (options.includeMetadataComments) {
    const auto totals = totalsOf(input.sessions, ticker);
    out.put("# kelvra Raw Sessions Export\n# Schema Version: 1\n# Timestamp Format: " +
            displayName(input.settings.timestampFormat) + "\n# Row Count: " + std::to_string(totals.count) +
            "\n# Generated At: " + exportGeneratedAtString(input.generatedAt) + "\n# Fields: " + fieldNames(fields) +
            "\n\n");
    any = true;
  }
  std::string line;
  if (options.includeHeader) {
    std::vector<std::string> names;
    for (const auto field : fields) names.push_back(rawValue(field));
    appendCSVLine(line, names, options);
    line += '\n';
    out.put(line);
    any = true;
  }
  forEachSession(input, ticker, [&](const ExportRow& cells) {
    line.clear();
    for (size_t i = 0; i < fields.size(); ++i) {
      if (i > 0) line += delimiter;
      switch (fields[i]) {
        default: break;
        case ExportField::appName: appendCSVField(line, cells[kApp], options); break;
        case ExportField::startTime: appendCSVField(line, cells[kStart], options); break;
        case ExportField::endTime: appendCSVField(line, cells[kEnd], options); break;
        case ExportField::durationSeconds: line += cells[kDuration]; break;
      }
    }
    line += '\n';
    out.put(line);
    any = true;
  });
  // With neither comments, header nor rows the file is a single line feed.
  if (!any) out.put('\n');
}

void writeJSON(const RawSessionStreamInput& input, ExportTextWriter& out, ExportRowTicker& ticker) {
  using Json = nlohmann::ordered_json;
  const auto& options = input.settings.jsonOptions;
  auto fields = rawSessionExportFields(input.settings);
  // Members in field order, or by name when keys are sorted.
  if (options.sortKeys)
    std::stable_sort(fields.begin(), fields.end(),
                     [](ExportField a, ExportField b) { return rawValue(a) < rawValue(b); });
  std::vector<std::string> keys;
  for (const auto field : fields) {
    keys.emplace_back();
    appendJSONString(keys.back(), rawValue(field));
  }
  JsonTreeWithArrays tree;
  const auto sessions = tree.placeholder([&](ExportTextWriter& text, size_t indent) {
    JsonArrayWriter array(text, indent, options.prettyPrint);
    std::string value;
    forEachSession(input, ticker, [&](const ExportRow& cells) {
      auto& element = array.element();
      element += options.prettyPrint ? "{\n" : "{";
      for (size_t i = 0; i < fields.size(); ++i) {
        value.clear();
        switch (fields[i]) {
          default: break;
          case ExportField::appName: appendJSONString(value, cells[kApp]); break;
          case ExportField::startTime: appendJSONString(value, cells[kStart]); break;
          case ExportField::endTime: appendJSONString(value, cells[kEnd]); break;
          case ExportField::durationSeconds: value = cells[kJSONDuration]; break;
        }
        array.member(element, i == 0, keys[i], value);
      }
      if (options.prettyPrint) {
        element += '\n';
        element.append(indent + 2, ' ');
      }
      element += '}';
    });
    array.finish();
  });
  Json root;
  if (options.structure == JSONStructure::flat) {
    root = sessions;
  } else {
    root = Json::object();
    root["schema_version"] = 1;
    if (options.includeMetadata) {
      root["title"] = "kelvra Raw Sessions Export";
      root["timestamp_format"] = displayName(input.settings.timestampFormat);
      root["row_count"] = totalsOf(input.sessions, ticker).count;
      root["generated_at"] = exportGeneratedAtString(input.generatedAt);
      Json names = Json::array();
      for (const auto field : rawSessionExportFields(input.settings)) names.push_back(rawValue(field));
      root["fields"] = std::move(names);
    }
    root["sessions"] = sessions;
    root = finishJsonObject(std::move(root), options.sortKeys);
  }
  tree.write(root, options.prettyPrint, out);
}

void writeYAML(const RawSessionStreamInput& input, ExportTextWriter& out, ExportRowTicker& ticker) {
  const auto fields = rawSessionExportFields(input.settings);
  const std::string generated = exportGeneratedAtString(input.generatedAt);
  const std::string start = exportDayString(input.filters.startDate);
  const std::string end = exportDayString(input.filters.endDate);
  const auto totals = totalsOf(input.sessions, ticker);
  std::string text = "# kelvra Raw Sessions Export\n# Generated: " + generated + "\n# Date Range: " + start + " - " +
                     end + "\n\nmetadata:\n  schema_version: 1\n  title: Raw Sessions Export\n  generated_at: " +
                     generated + "\n  date_range:\n    start: " + start + "\n    end: " + end +
                     "\n  row_count: " + std::to_string(totals.count) +
                     "\n  timestamp_format: " + displayName(input.settings.timestampFormat) + "\n  fields:\n";
  for (const auto field : fields) text += "    - " + rawValue(field) + "\n";
  text += "\nsessions:\n";
  out.put(text);
  forEachSession(input, ticker, [&](const ExportRow& cells) {
    text = "  - \n";
    for (const auto field : fields) {
      switch (field) {
        default: break;
        case ExportField::appName:
          text += "    app_name: \"";
          appendYAMLEscaped(text, cells[kApp]);
          text += "\"\n";
          break;
        case ExportField::startTime: text += "    start_time: \"" + cells[kStart] + "\"\n"; break;
        case ExportField::endTime: text += "    end_time: \"" + cells[kEnd] + "\"\n"; break;
        case ExportField::durationSeconds: text += "    duration_seconds: " + cells[kDuration] + "\n"; break;
      }
    }
    out.put(text);
  });
}

void writeMarkdown(const RawSessionStreamInput& input, ExportTextWriter& out, ExportRowTicker& ticker) {
  const auto& options = input.settings.markdownOptions;
  ExportLineJoiner lines(out);
  lines.line(markdownHeading(std::string(options.includeEmoji ? "\U0001F4CB " : "") + "Raw Sessions Export", 1,
                             options.headingStyle));
  lines.line("");
  if (options.includeMetadataHeader) {
    const auto totals = totalsOf(input.sessions, ticker);
    lines.line("**Schema Version:** 1");
    lines.line("**Generated:** " + exportGeneratedAtString(input.generatedAt));
    lines.line("**Date Range:** " + exportDayString(input.filters.startDate) + " \u2192 " +
               exportDayString(input.filters.endDate));
    lines.line("**Total Sessions:** " + std::to_string(totals.count));
    lines.line("**Total Time:** " + fixedDecimal(totals.seconds / 3600.0, 1) + " hours");
    lines.line("");
    if (options.includeHorizontalRules) {
      lines.line("---");
      lines.line("");
    }
  }
  std::vector<std::string> row(4);
  writeMarkdownTable(
      options.tableStyle, {"App Name", "Start Time", "End Time", "Duration (sec)"},
      [&](const TableRowVisitor& visit) {
        forEachSession(input, ticker, [&](const ExportRow& cells) {
          for (size_t i = 0; i < row.size(); ++i) row[i] = cells[i];
          visit(row);
        });
      },
      options.linkAppsToNotes, "", [&](std::string_view line) { lines.line(line); });
  lines.line("");
  lines.line(std::string("*") + (options.includeEmoji ? "\u23F1\uFE0F " : "") + "Exported by [kelvra](" +
             kProductWebAddress + ")*");
}

}  // namespace

std::vector<RawSessionField> rawSessionExportFields(const ExportSettings& settings) {
  const auto found = settings.fieldSelections.find(rawSessionFieldSelectionKey);
  return rawSessionColumns(found == settings.fieldSelections.end() ? std::nullopt
                                                                   : std::optional<ExportFieldSelection>(found->second));
}

std::shared_ptr<const ExportRowSource> rawSessionRows(ScreenTimeDataServing& data, const FilterSnapshot& filters,
                                                      ExportTimestampFormat timestampFormat,
                                                      AppDisplayNameLookup appDisplayName) {
  return std::make_shared<SpooledRowSource>(
      [&data, filters, timestampFormat, appDisplayName = std::move(appDisplayName)](const ExportRowVisitor& visit) {
        ExportTimestampFormatter timestamps(timestampFormat);
        ExportRow cells;
        data.visitRawSessions(filters, [&](const RawSession& session) {
          rawSessionCells(session, timestamps, appDisplayName, cells);
          visit(cells);
        });
      });
}

void writeRawSessions(const RawSessionStreamInput& input, ExportFormat format, ExportKit::ExportTextSink& sink,
                      const ExportRowObserver* observer) {
  ExportRowTicker ticker(observer);
  std::optional<ObsidianFrontMatterSink> obsidian;
  if (format == ExportFormat::obsidian) obsidian.emplace(sink);
  ExportTextWriter out(obsidian ? static_cast<ExportKit::ExportTextSink&>(*obsidian) : sink);
  switch (format) {
    case ExportFormat::csv: writeCSV(input, out, ticker); break;
    case ExportFormat::json: writeJSON(input, out, ticker); break;
    case ExportFormat::yaml:
    case ExportFormat::obsidian: writeYAML(input, out, ticker); break;
    case ExportFormat::markdown: writeMarkdown(input, out, ticker); break;
  }
  out.flush();
  if (obsidian) obsidian->finish();
}

std::string renderRawSessions(const RawSessionRenderInput& input, ExportFormat format) {
  const SessionListRows rows(input.sessions, input.settings.timestampFormat, input.appDisplayName);
  ExportKit::StringExportTextSink sink;
  writeRawSessions({rows, input.settings, input.filters, input.generatedAt}, format, sink);
  return std::move(sink.text());
}

std::string renderRawSessionsCSV(const RawSessionRenderInput& input) { return renderRawSessions(input, ExportFormat::csv); }
std::string renderRawSessionsJSON(const RawSessionRenderInput& input) {
  return renderRawSessions(input, ExportFormat::json);
}
std::string renderRawSessionsYAML(const RawSessionRenderInput& input) {
  return renderRawSessions(input, ExportFormat::yaml);
}
std::string renderRawSessionsMarkdown(const RawSessionRenderInput& input) {
  return renderRawSessions(input, ExportFormat::markdown);
}

void writeExportFile(const std::filesystem::path& path,
                     const std::function<void(ExportKit::ExportTextSink&)>& write) {
  ExportKit::FileManagerExportFileSystem fileSystem(0600u);
  std::unique_ptr<ExportKit::ExportStagedFile> staged;
  try {
    staged = fileSystem.stageFile(path);
  } catch (const std::exception& error) {
    throw ExportError::writeFailed(path.string(), error.what());
  }
  try {
    write(*staged);
    staged->finish();
    staged->sync();
    staged->commit();
  } catch (const std::filesystem::filesystem_error& error) {
    throw ExportError::writeFailed(path.string(), error.what());
  }
}

void writeExportFile(const std::filesystem::path& path, const std::string& contents) {
  writeExportFile(path, [&contents](ExportKit::ExportTextSink& sink) { sink.write(contents); });
}

}  // namespace kelvra
