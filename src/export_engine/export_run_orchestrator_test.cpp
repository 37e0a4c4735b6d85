#include "export_engine/export_run_orchestrator.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "export_engine/export_file_writer.h"

namespace kelvra::ExportKit {
namespace {

using namespace std::chrono;

struct TestRecord {
  std::string recordID;
  std::string body;
  std::string id() const { return recordID; }
  ExportDate date() const { return sys_days{2024y / 3 / 7}; }
};

using Orchestrator = ExportRunOrchestrator<std::string, TestRecord>;

// Behaviour of one input, keyed by the input text.
struct Script {
  std::set<std::string> fetchFails, fetchEmpty, fetchCancels, writeFails, writeCancels;
  std::function<void(const std::string&)> onFetch;
  std::vector<std::string> fetched, written;
  std::vector<ExportRunWriteContext> contexts;
};

Orchestrator makeOrchestrator(
    std::shared_ptr<Script> script,
    std::function<ExportRecordWriteSummary(const TestRecord&, const ExportRunWriteContext&)> write =
        nullptr) {
  AnyExportRecordDataSource<std::string, TestRecord> source([script](const std::string& input) {
    script->fetched.push_back(input);
    if (script->onFetch) script->onFetch(input);
    if (script->fetchCancels.count(input)) throw ExportCancelled();
    if (script->fetchFails.count(input)) throw std::runtime_error("fetch " + input);
    if (script->fetchEmpty.count(input)) {
      return ExportFetchedRecord<TestRecord>{std::nullopt,
                                             {{"empty-" + input, "nothing"}, {"again", "x"}}};
    }
    return ExportFetchedRecord<TestRecord>{TestRecord{input, "body of " + input}, {}};
  });
  AnyExportRecordWriter<TestRecord> writer(
      [script, write](const TestRecord& record, const ExportRunWriteContext& context) {
        script->written.push_back(record.recordID);
        script->contexts.push_back(context);
        if (script->writeCancels.count(record.recordID)) throw ExportCancelled();
        if (script->writeFails.count(record.recordID))
          throw std::runtime_error("write " + record.recordID);
        if (write) return write(record, context);
        return ExportRecordWriteSummary{2, {{"w-" + record.recordID, "written"}}};
      });
  return Orchestrator{
      source, writer, [](std::exception_ptr error) {
        try {
          std::rethrow_exception(error);
        } catch (const std::exception& e) {
          return ExportRunFailure{ExportRunFailureReason::writeError, std::string(e.what())};
        }
      }};
}

ExportRunRequest<std::string> request(std::vector<std::string> inputs,
                                      std::vector<std::string> formats = {"a", "b"}) {
  ExportRunRequest<std::string> r;
  r.recordInputs = std::move(inputs);
  r.formatIDs = std::move(formats);
  r.destination = ExportDestination("/exports", std::nullopt, "");
  r.requiresDestination = true;
  r.requiresFormats = true;
  r.recordReference = [](const std::string& input) {
    return ExportRecordReference(input, std::nullopt);
  };
  return r;
}

std::string phases(const std::vector<ExportProgress>& snapshots) {
  std::string text;
  for (const auto& s : snapshots) {
    if (!text.empty()) text += ",";
    text += std::string(rawValue(s.phase));
    if (s.currentFormatID) text += ":" + *s.currentFormatID;
  }
  return text;
}

TEST(ExportRunOrchestratorTest, SnapshotsAndCountsOfASuccessfulRun) {
  auto script = std::make_shared<Script>();
  std::vector<ExportProgress> snapshots;
  const auto result = makeOrchestrator(script).run(request({"1", "2"}),
                                                   [&](const auto& p) { snapshots.push_back(p); });
  EXPECT_EQ(result.status(), ExportRunStatus::fullSuccess);
  EXPECT_EQ(result.filesWritten, 4);
  EXPECT_EQ(result.warnings.size(), 2u);
  EXPECT_EQ(result.formatsPerRecord, 2);
  EXPECT_EQ(phases(snapshots),
            "planning,fetching,rendering:a,rendering:b,writing,fetching,rendering:a,rendering:b,"
            "writing,completed");
  EXPECT_EQ(snapshots[5].currentIndex, 2);
  EXPECT_EQ(snapshots[5].successCount, 1);
  EXPECT_EQ(snapshots.back().successCount, 2);
  EXPECT_FALSE(snapshots.back().currentRecord);
  ASSERT_EQ(script->contexts.size(), 2u);
  EXPECT_EQ(script->contexts[0].formatIDs, (std::vector<std::string>{"a", "b"}));
}

TEST(ExportRunOrchestratorTest, ValidationFailsEveryInputWithoutFetching) {
  auto script = std::make_shared<Script>();
  auto both = request({"1", "2", "3"}, {});
  both.destination.reset();
  std::vector<ExportProgress> snapshots;
  auto result = makeOrchestrator(script).run(both, [&](const auto& p) { snapshots.push_back(p); });
  ASSERT_EQ(result.failedRecords.size(), 3u);
  EXPECT_EQ(result.failedRecords[2].failure,
            (ExportRunFailure{ExportRunFailureReason::noDestination, std::nullopt}));
  EXPECT_EQ(result.status(), ExportRunStatus::failure);
  EXPECT_EQ(phases(snapshots), "planning,fetching,fetching,fetching,completed");
  EXPECT_EQ(snapshots[3].currentIndex, 3);
  EXPECT_TRUE(script->fetched.empty());

  result = makeOrchestrator(script).run(request({"1"}, {}));
  EXPECT_EQ(result.firstFailure(),
            (ExportRunFailure{ExportRunFailureReason::noFormatsSelected,
                              std::string("At least one export format must be selected")}));
  EXPECT_EQ(result.formatsPerRecord, 0);

  result = makeOrchestrator(script).run(request({}, {}));
  EXPECT_EQ(result.status(), ExportRunStatus::empty);
}

TEST(ExportRunOrchestratorTest, OptionalRequirementsPassThrough) {
  auto script = std::make_shared<Script>();
  auto r = request({"1"}, {});
  r.requiresFormats = false;
  r.requiresDestination = false;
  r.destination.reset();
  std::vector<ExportProgress> snapshots;
  const auto result =
      makeOrchestrator(script).run(r, [&](const auto& p) { snapshots.push_back(p); });
  EXPECT_EQ(result.successCount, 1);
  EXPECT_EQ(phases(snapshots), "planning,fetching,writing,completed");
  EXPECT_FALSE(script->contexts.at(0).destination);
}

TEST(ExportRunOrchestratorTest, RecordFailuresDoNotStopTheRun) {
  auto script = std::make_shared<Script>();
  script->fetchEmpty = {"1"};
  script->fetchFails = {"2"};
  script->writeFails = {"3"};
  const auto result = makeOrchestrator(script).run(request({"1", "2", "3", "4"}));
  EXPECT_EQ(result.successCount, 1);
  EXPECT_EQ(result.status(), ExportRunStatus::partialSuccess);
  ASSERT_EQ(result.failedRecords.size(), 3u);
  EXPECT_EQ(result.failedRecords[0].failure.reason, ExportRunFailureReason::noData);
  EXPECT_FALSE(result.failedRecords[0].failure.errorDescription);
  EXPECT_EQ(result.failedRecords[1].failure.errorDescription, "fetch 2");
  EXPECT_EQ(result.failedRecords[2].failure.errorDescription, "write 3");
  // Warnings of the empty fetch stay; the failed write adds none.
  ASSERT_EQ(result.warnings.size(), 3u);
  EXPECT_EQ(result.warnings[0].id, "empty-1");
  EXPECT_EQ(result.warnings[2].id, "w-4");
  EXPECT_EQ(script->written, (std::vector<std::string>{"3", "4"}));
}

TEST(ExportRunOrchestratorTest, CancellationPoints) {
  {  // before the run: nothing is called, not even recordReference
    auto script = std::make_shared<Script>();
    std::stop_source stop;
    stop.request_stop();
    auto r = request({"1", "2"});
    int references = 0;
    r.recordReference = [&](const std::string& input) {
      ++references;
      return ExportRecordReference(input, std::nullopt);
    };
    std::vector<ExportProgress> snapshots;
    const auto result = makeOrchestrator(script).run(
        r, [&](const auto& p) { snapshots.push_back(p); }, stop.get_token());
    EXPECT_TRUE(result.wasCancelled);
    EXPECT_EQ(result.status(), ExportRunStatus::failure);
    EXPECT_EQ(phases(snapshots), "planning,completed");
    EXPECT_EQ(references, 0);
    EXPECT_TRUE(script->fetched.empty());
  }
  {  // writer raises cancellation for the second of three
    auto script = std::make_shared<Script>();
    script->writeCancels = {"2"};
    std::vector<ExportProgress> snapshots;
    const auto result = makeOrchestrator(script).run(
        request({"1", "2", "3"}), [&](const auto& p) { snapshots.push_back(p); });
    EXPECT_EQ(result.successCount, 1);
    EXPECT_TRUE(result.failedRecords.empty());
    EXPECT_TRUE(result.wasCancelled);
    EXPECT_EQ(result.totalCount, 3);
    EXPECT_EQ(result.status(), ExportRunStatus::partialSuccess);
    EXPECT_EQ(snapshots.back().successCount, 1);
    EXPECT_EQ(script->fetched, (std::vector<std::string>{"1", "2"}));
  }
  {  // a stop that arrives during a fetch is seen before the write
    auto script = std::make_shared<Script>();
    std::stop_source stop;
    script->onFetch = [&](const std::string& input) {
      if (input == "2") stop.request_stop();
    };
    const auto result =
        makeOrchestrator(script).run(request({"1", "2", "3"}), {}, stop.get_token());
    EXPECT_TRUE(result.wasCancelled);
    EXPECT_EQ(result.successCount, 1);
    EXPECT_EQ(script->written, (std::vector<std::string>{"1"}));
  }
  {  // the data source raises cancellation
    auto script = std::make_shared<Script>();
    script->fetchCancels = {"1"};
    const auto result = makeOrchestrator(script).run(request({"1", "2"}));
    EXPECT_TRUE(result.wasCancelled);
    EXPECT_TRUE(result.failedRecords.empty());
    EXPECT_EQ(script->fetched.size(), 1u);
  }
}

TEST(ExportRunOrchestratorTest, WritesThroughTheFileWriterOnAFakeFileSystem) {
  auto fileSystem = std::make_shared<InMemoryExportFileSystem>();
  fileSystem->directories.insert("/exports");
  fileSystem->failingWrites.insert("/exports/2.md");
  const ExportFileWriter fileWriter{fileSystem, nullptr};
  auto script = std::make_shared<Script>();
  auto orchestrator =
      makeOrchestrator(script, [&](const TestRecord& record, const ExportRunWriteContext& context) {
        PlannedExportFile file;
        file.id = record.recordID;
        file.role = PlannedExportFile::Role::aggregate("md");
        file.relativePath = record.recordID + ".md";
        file.content = record.body;
        const auto results =
            fileWriter.write({file}, *context.destination, context.writeMode, {}, true);
        return ExportRecordWriteSummary{static_cast<std::int64_t>(results.size()), {}};
      });
  const auto result = orchestrator.run(request({"1", "2", "3"}));
  EXPECT_EQ(result.successCount, 2);
  EXPECT_EQ(result.filesWritten, 2);
  ASSERT_EQ(result.failedRecords.size(), 1u);
  EXPECT_EQ(result.failedRecords[0].record.id, "2");
  EXPECT_EQ(fileSystem->files.at("/exports/3.md"), "body of 3");
  EXPECT_EQ(fileSystem->files.count("/exports/2.md"), 0u);
}

TEST(ExportRunOrchestratorTest, NoObserverStillDoesTheWork) {
  auto script = std::make_shared<Script>();
  const auto result = makeOrchestrator(script).run(request({"1", "2"}));
  EXPECT_EQ(result.successCount, 2);
}

}  // namespace
}  // namespace kelvra::ExportKit
