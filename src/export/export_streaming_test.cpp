// The large tables written while they are read: the same bytes as the
// in-memory path, one query per run, and no file left by a cancel or a
// failure in any format.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <ctime>

#include "base/clock.h"
#include "export/export_coordinator.h"
#include "export/export_test_support.h"
#include "export/fake_export_data_service.h"
#include "export/kelvra_export_preview.h"
#include "export/raw_session_export.h"
#include "export_engine/export_file_system.h"
#include "export_engine/export_preview.h"
#include "tests/support/golden.h"
#include "tests/support/temp_dir.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;
using testing::sampleDate;

// Awkward raw rows; mouse events can also be made in any number, and their
// query counted, changed between calls or failed part-way.
class StreamingDataService final : public FakeExportDataService {
 public:
  void visitRawMouseEvents(Date from, Date to, int limit,
                           const std::function<void(const RawMouseEvent&)>& visit) override {
    ++mouseQueries;
    if (generated == 0) {
      FakeExportDataService::visitRawMouseEvents(from, to, limit, visit);
      return;
    }
    RawMouseEvent event;
    for (int i = 0; i < std::min(generated, limit); ++i) {
      if (i == failAt) throw std::runtime_error("disk I/O error");
      event.timestamp = sampleDate(2025, 3, 1) + std::chrono::seconds(i);
      // The rows differ from one query to the next.
      event.appName = "App " + std::to_string(mouseQueries);
      event.x = i;
      visit(event);
    }
  }
  void visitRawSessions(const FilterSnapshot& filters, const std::function<void(const RawSession&)>& visit) override {
    int i = 0;
    FakeExportDataService::visitRawSessions(filters, [&](const RawSession& session) {
      if (i++ == failAt) throw std::runtime_error("disk I/O error");
      visit(session);
    });
  }

  int generated = 0;
  int failAt = -1;
  int mouseQueries = 0;
};

class Streaming : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto day = sampleDate(2025, 3, 2, 8, 0, 0);
    const auto session = [](std::string app, Date start, double seconds) {
      RawSession made;
      made.appName = std::move(app);
      made.startTime = start;
      made.endTime = start + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
      made.durationSeconds = seconds;
      return made;
    };
    data.sessions = {session("com.example.cafe", day, 5400), session("Pipe | \"Tool\",\nnext", day, 42.5),
                     session("=HYPERLINK(1,2)", day, 0)};
    data.keystrokes = {{day, "com.x", std::nullopt, 12, 1048576, "\"", true, false},
                       {day, std::nullopt, "Caf\xC3\xA9", 36, 0, "\\", false, true}};
    data.mouse = {{day, std::nullopt, "App, \"quoted\"", 1, 0, 10.25, 3, 2, 1.005, std::nullopt},
                  {day, "org.gnome.Nautilus", "Files", 3, 2, -0.04, 1080, 0, -5.5, 12.125}};
    web_history::BrowsingVisit visit;
    visit.visitTime = day;
    visit.url = "https://x.test/?a=1,2&b=\"c\"";
    visit.title = "Two\nlines | pipe";
    visit.domain = "x.test";
    visit.browser = web_history::BrowserSource::firefox;
    browsing.visits = {visit};
  }

  ExportDataSources sources() {
    return {&data, &browsing, [](const std::string& id) { return id == "com.example.cafe" ? "Caf\xC3\xA9" : ""; },
            &clock};
  }

  ExportCoordinator coordinator(const fs::path& folder) {
    ExportCoordinator::Dependencies dependencies;
    dependencies.dataService = &data;
    dependencies.browsingService = &browsing;
    dependencies.clock = &clock;
    dependencies.appDisplayName = sources().appDisplayName;
    dependencies.loadSettings = [this] { return settings; };
    dependencies.outputDirectoryOverride = folder;
    return ExportCoordinator(std::move(dependencies));
  }

  KelvraExportRecord combinedRecord(bool streamed) {
    CombinedExportPayload combined;
    combined.sections = {ExportSection::rawSessions, ExportSection::webHistory, ExportSection::inputRawKeystrokes,
                         ExportSection::inputRawMouseEvents};
    for (const auto section : combined.sections) {
      combined.reports[section] = streamed ? buildStreamedSectionReport(sources(), section, filters, settings)
                                           : buildSectionReport(sources(), section, filters, settings);
    }
    KelvraExportRecord record;
    record.id = "combined-1";
    record.title = "kelvra Data Export";
    record.generatedAt = clock.now();
    record.filters = filters;
    record.settings = settings;
    record.payload = std::move(combined);
    return record;
  }

  static std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    return names;
  }

  StreamingDataService data;
  FakeExportBrowsingService browsing;
  ManualClock clock{sampleDate(2025, 3, 7, 10, 15, 0)};
  FilterSnapshot filters = testing::sampleFilters();
  ExportSettings settings;
  ::kelvra::testing::TempDir dir;
};

TEST_F(Streaming, RawSectionsWriteTheSameBytesStreamedAsInMemory) {
  const auto held = combinedRecord(false);
  const auto streamed = combinedRecord(true);
  const auto& tables = std::get<CombinedExportPayload>(streamed.payload).reports;
  for (const auto& [section, report] : tables) {
    EXPECT_TRUE(report.sections.front().rows.empty()) << rawValue(section);
    EXPECT_TRUE(report.sections.front().rowSource) << rawValue(section);
  }
  std::string all;
  for (const auto format : allExportFormats()) {
    const auto text = renderExportRecord(streamed, format).content;
    EXPECT_EQ(text, renderExportRecord(held, format).content) << rawValue(format);
    all += "=== " + rawValue(format) + "\n" + text + "\n";
  }
  settings.markdownOptions.tableStyle = MarkdownTableStyle::html;
  settings.jsonOptions = {JSONStructure::flat, false, true, false};
  for (const auto format : {ExportFormat::json, ExportFormat::markdown}) {
    const auto text = renderExportRecord(combinedRecord(true), format).content;
    EXPECT_EQ(text, renderExportRecord(combinedRecord(false), format).content) << rawValue(format);
    all += "=== other options " + rawValue(format) + "\n" + text + "\n";
  }
  EXPECT_TRUE(::kelvra::testing::matchesGolden(all, fs::path(KELVRA_EXPORT_FIXTURES) / "raw_sections.golden"));
}

TEST_F(Streaming, EveryFileOfARunShowsTheRowsOfOneQuery) {
  data.generated = 3000;
  const auto record = combinedRecord(true);
  const auto written =
      exportRecordWithExportKit(record, allExportFormats(), "run", dir.path(), privateExportFileWriter());
  EXPECT_EQ(data.mouseQueries, 1);
  for (const auto& [format, path] : written) {
    const auto text = ::kelvra::testing::readFile(path);
    EXPECT_NE(text.find("App 1"), std::string::npos) << rawValue(format);
    EXPECT_EQ(text.find("App 2"), std::string::npos) << rawValue(format);
  }
  // A record written again reads its spooled rows, not the database.
  EXPECT_EQ(renderExportRecord(record, ExportFormat::csv).content, ::kelvra::testing::readFile(written[0].second));
  EXPECT_EQ(data.mouseQueries, 1);
}

TEST_F(Streaming, ProgressComesAtLeastEveryFiftyThousandRows) {
  data.generated = 130000;
  std::vector<ExportFileProgress> reports;
  ExportProgressSink progress{[] { return false; }, {}, [&](const ExportFileProgress& file) { reports.push_back(file); }};
  exportRecordWithExportKit(combinedRecord(true), {ExportFormat::csv, ExportFormat::markdown}, "run", dir.path(),
                            privateExportFileWriter(), &progress);
  ASSERT_FALSE(reports.empty());
  std::int64_t last[2] = {0, 0};
  for (const auto& report : reports) {
    EXPECT_EQ(report.fileCount, 2);
    EXPECT_LE(report.rows - last[report.fileIndex], 50000);
    EXPECT_GT(report.rows, last[report.fileIndex]);
    last[report.fileIndex] = report.rows;
  }
  EXPECT_GE(last[0], 125000);  // CSV: one pass
  EXPECT_GE(last[1], 250000);  // Markdown: measured, then written
}

// A cancel while rows are written, and a query that fails part-way, in each
// format and in all five at once: the run fails and the folder stays empty,
// also of staged files.
TEST_F(Streaming, CancelOrFailureInAnyFormatLeavesNoFile) {
  data.generated = 5000;
  const auto exporter = coordinator(dir.path());
  const CombinedExportRequest request{{ExportSection::summary, ExportSection::inputRawMouseEvents},
                                      ExportFormat::csv, "run", false};
  std::vector<std::vector<ExportFormat>> runs;
  for (const auto format : allExportFormats()) runs.push_back({format});
  runs.push_back(allExportFormats());
  for (const auto& formats : runs) {
    int asked = 0;
    // Asked before each section, before each file and every 1024 rows: a
    // single file is cancelled while its rows are written, five files while
    // the third is.
    const int answersBeforeCancel = formats.size() > 1 ? 12 : 5;
    const ExportProgressSink cancelling{[&] { return ++asked > answersBeforeCancel; }, {}, {}};
    data.failAt = -1;
    EXPECT_THROW(coordinator(dir.path()).runExport(request, formats, filters, settings, std::nullopt, &cancelling),
                 ExportCancelledError)
        << formats.size();
    EXPECT_TRUE(entries(dir.path()).empty()) << rawValue(formats.front());

    data.failAt = 4000;
    try {
      exporter.runExport(request, formats, filters, settings, std::nullopt, nullptr);
      ADD_FAILURE() << "expected the query's failure";
    } catch (const ExportError& error) {
      EXPECT_NE(std::string(error.what()).find("disk I/O error"), std::string::npos) << error.what();
    }
    EXPECT_TRUE(entries(dir.path()).empty()) << rawValue(formats.front());
  }
}

// The first files of a run are written before a later one fails: none of
// them is left, and a file they would have replaced keeps its text.
class FailingYAMLFileSystem final : public ExportKit::ExportFileSystem {
 public:
  bool fileExists(const fs::path& url) const override { return m_base.fileExists(url); }
  void createDirectory(const fs::path& url) override { m_base.createDirectory(url); }
  std::string readString(const fs::path& url) const override { return m_base.readString(url); }
  void writeString(const std::string& text, const fs::path& url, bool atomically) override {
    m_base.writeString(text, url, atomically);
  }
  std::unique_ptr<ExportKit::ExportStagedFile> stageFile(const fs::path& url) override {
    if (url.extension() == ".yaml") throw fs::filesystem_error("write", url, std::make_error_code(std::errc::no_space_on_device));
    return m_base.stageFile(url);
  }

 private:
  ExportKit::FileManagerExportFileSystem m_base{0600u};
};

TEST_F(Streaming, ALaterFormatsFailureLeavesNoEarlierFile) {
  data.generated = 3000;
  ::kelvra::testing::writeFile(dir / "run.csv", "an earlier export");
  ExportKit::ExportFileWriter writer;
  writer.fileSystem = std::make_shared<FailingYAMLFileSystem>();
  EXPECT_THROW(exportRecordWithExportKit(combinedRecord(true), allExportFormats(), "run", dir.path(), writer),
               ExportError);
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"run.csv"});
  EXPECT_EQ(::kelvra::testing::readFile(dir / "run.csv"), "an earlier export");
}

TEST_F(Streaming, RawSessionFileIsWrittenWhileReadAndOnlyWhenComplete) {
  const auto exporter = coordinator(dir.path());
  const auto path = exporter.exportDestination(ExportFormat::markdown, NavigationDestination::details, filters);
  const RawSessionRenderInput input{data.sessions, settings, filters, sources().appDisplayName, clock.now()};
  EXPECT_EQ(::kelvra::testing::readFile(path), renderRawSessions(input, ExportFormat::markdown));
  fs::remove(path);

  data.failAt = 2;
  EXPECT_THROW(exporter.exportDestination(ExportFormat::csv, NavigationDestination::details, filters),
               std::runtime_error);
  EXPECT_TRUE(entries(dir.path()).empty());
}

TEST_F(Streaming, ScreenExportsReadTheirRawTablesWhileWritten) {
  const auto exporter = coordinator(dir.path());
  for (const auto destination : {NavigationDestination::input, NavigationDestination::webHistory}) {
    const auto path = exporter.exportDestination(ExportFormat::yaml, destination, filters);
    KelvraExportRecord record;
    record.filters = filters;
    record.settings = settings;
    EXPECT_EQ(::kelvra::testing::readFile(path),
              renderReportYAML(exporter.exportReport(destination, filters, settings), record))
        << rawValue(destination);
  }
}

TEST_F(Streaming, PreviewShowsTheStreamedFilesHeadAndTail) {
  data.generated = 20000;
  const auto record = combinedRecord(true);
  const auto preview = makeExportPreview(record, {ExportFormat::csv, ExportFormat::obsidian}, "base");
  ASSERT_EQ(preview.files.size(), 2u);
  const auto csv = renderExportRecord(record, ExportFormat::csv).content;
  const ExportKit::ExportPreviewDisplayContent display(csv);
  EXPECT_EQ(preview.files[0].content, display.text);
  EXPECT_TRUE(preview.files[0].isTruncated);
  EXPECT_EQ(preview.files[0].sizeLabel, ExportKit::ExportPreviewDisplayContent::formatByteCount(
                                            static_cast<std::int64_t>(csv.size())));
  EXPECT_EQ(preview.files[1].content.substr(preview.files[1].content.size() - 5), "\n---\n");
}

TEST(ExportTimestampFormatterTest, WritesWhatFormatTimestampWrites) {
  const char* zones[] = {"UTC", "Europe/Berlin", "Australia/Lord_Howe", "Asia/Kathmandu", "America/St_Johns",
                         "Pacific/Chatham"};
  std::vector<ExportDate> dates;
  for (const auto& [year, month, day] : std::vector<std::array<int, 3>>{
           {2025, 3, 30}, {2025, 10, 26}, {2024, 4, 7}, {2024, 10, 6}, {1970, 1, 1}, {1969, 12, 31}, {2038, 1, 19}}) {
    for (int minute = 0; minute < 48 * 60; minute += 7)
      dates.push_back(sampleDate(year, month, day) + std::chrono::minutes(minute) + std::chrono::milliseconds(999));
  }
  dates.push_back(sampleDate(999, 12, 31, 23, 59, 59));  // before the year 1000: the library's own formatting
  dates.push_back(ExportDate{} - std::chrono::milliseconds(1500));
  const char* saved = std::getenv("TZ");
  const std::string previous = saved ? saved : "";
  for (const char* zone : zones) {
    ::setenv("TZ", zone, 1);
    ::tzset();
    for (const auto format : {ExportTimestampFormat::iso8601Full, ExportTimestampFormat::iso8601DateHour,
                              ExportTimestampFormat::dateOnly, ExportTimestampFormat::unixEpoch}) {
      ExportTimestampFormatter formatter(format);
      for (const auto& date : dates) ASSERT_EQ(formatter.format(date), formatTimestamp(format, date)) << zone;
    }
  }
  if (saved) {
    ::setenv("TZ", previous.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

TEST(ObsidianFrontMatterSinkTest, StreamedYAMLIsWrappedAsAWholeOne) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"\n\r\n# t\nkey: v\n\n", "---\n# t\nkey: v\n---\n"},
      {"\xC2\x85x\xE2\x80\xA8", "---\nx\n---\n"},
      {"x\xE2\x80\xA6\n", "---\nx\xE2\x80\xA6\n---\n"},  // an ellipsis is no line break
      {"x\n\xC2", "---\nx\n\xC2\n---\n"},
      {"\n\n", "---\n\n---\n"},
      {"", "---\n\n---\n"},
  };
  for (const auto& [yaml, wrapped] : cases) {
    EXPECT_EQ(obsidianWrapped(yaml), wrapped);
    ExportKit::StringExportTextSink out;
    ObsidianFrontMatterSink sink(out);
    for (const char c : yaml) sink.write(std::string_view(&c, 1));
    sink.finish();
    EXPECT_EQ(out.text(), wrapped);
  }
}

}  // namespace
}  // namespace kelvra
