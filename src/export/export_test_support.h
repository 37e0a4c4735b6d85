#pragma once

// Shared sample data of the export tests: a small report whose cells hold the
// awkward texts (non-ASCII app name, "|" in a title, a leading "=").

#include <chrono>
#include <string>

#include "export/kelvra_export_record.h"

namespace kelvra::testing {

inline ExportDate sampleDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  using namespace std::chrono;
  const auto days = sys_days{std::chrono::year{year} / month / day};
  return time_point_cast<system_clock::duration>(days + hours{hour} + minutes{minute} + seconds{second});
}

inline FilterSnapshot sampleFilters() {
  FilterSnapshot filters;
  filters.startDate = sampleDate(2025, 3, 1);
  filters.endDate = sampleDate(2025, 3, 7);
  filters.selectedApps = {"Mail", "Notes"};
  return filters;
}

inline ExportReport sampleReport() {
  ExportReport report;
  report.title = "Apps & \"Pages\"";
  report.destination = NavigationDestination::webHistory;
  report.generatedAt = sampleDate(2025, 3, 7, 9, 30, 0);
  report.filterSummary = filterSummary(sampleFilters());
  report.sections.push_back({"Apps",
                             {"app_name", "total_seconds", "session_count"},
                             {{"Café Über", "5400.000", "12"}, {"Mail", "0.250", "1", "extra"}}});
  report.sections.push_back({"Pages",
                             {"title", "url", "count"},
                             {{"a | b", "https://x.test/?q=1,2", "007"},
                              {"=HYPERLINK(\"evil\")", "-x", "nan"},
                              {"two\nlines", "+1", "-3.5"}}});
  return report;
}

inline KelvraExportRecord sampleRecord() {
  KelvraExportRecord record;
  record.id = "record-1";
  record.title = "Sample";
  record.generatedAt = sampleDate(2025, 3, 7, 9, 30, 0);
  record.filters = sampleFilters();
  record.payload = sampleReport();
  return record;
}

inline KelvraExportRecord sampleCombinedRecord() {
  KelvraExportRecord record = sampleRecord();
  CombinedExportPayload combined;
  ExportReport apps = sampleReport();
  apps.sections.resize(1);
  combined.reports[ExportSection::apps] = apps;
  combined.reports[ExportSection::webHistory] = sampleReport();
  combined.sections = {ExportSection::summary, ExportSection::apps, ExportSection::webHistory};
  record.payload = combined;
  return record;
}

}  // namespace kelvra::testing
