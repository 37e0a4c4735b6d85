#include "export_engine/export_file_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "export_engine/markdown_merge_strategy.h"
#include "tests/support/temp_dir.h"

namespace kelvra::ExportKit {
namespace {

using testing::TempDir;

PlannedExportFile planned(std::string id, std::string path, std::string content,
                          std::string formatID = "md") {
  PlannedExportFile f;
  f.id = std::move(id);
  f.role = PlannedExportFile::Role::aggregate(std::move(formatID));
  f.relativePath = std::move(path);
  f.content = std::move(content);
  return f;
}

struct UpperMerge final : ExportMergeStrategy {
  std::string tag;
  explicit UpperMerge(std::string t) : tag(std::move(t)) {}
  std::string merge(const std::string& existing, const std::string& incoming,
                    const PlannedExportFile&) const override {
    return tag + "(" + existing + "|" + incoming + ")";
  }
};

class FakeWriterTest : public ::testing::Test {
 protected:
  void SetUp() override { fs->directories.insert("/root"); }
  std::shared_ptr<InMemoryExportFileSystem> fs = std::make_shared<InMemoryExportFileSystem>();
  ExportFileWriter writer{fs, nullptr};
  ExportDestination destination{"/root", std::nullopt, ""};
};

TEST_F(FakeWriterTest, DefaultPolicyRejectsTraversalAndAbsolutePaths) {
  EXPECT_EQ(ExportFileWriter{}.safetyPolicy,
            ExportPathSafetyPolicy::rejectTraversalAndAbsolutePaths);
  for (const std::string& path : std::vector<std::string>{"../escape.md", "/etc/passwd", "C:\\x.md",
                                                          std::string("a\0b.md", 6)}) {
    EXPECT_THROW(writer.writeFile(planned("f", path, "x"), destination, true),
                 ExportPathTemplateError)
        << path;
  }
  EXPECT_EQ(fs->writeCount, 0);
  ExportDestination escaping("/root", std::nullopt, "../up");
  EXPECT_THROW(writer.writeFile(planned("f", "a.md", "x"), escaping, true),
               ExportPathTemplateError);
}

TEST_F(FakeWriterTest, PathsThatNameNoFileFail) {
  const ExportFileWriter preserving{fs, nullptr, ExportPathSafetyPolicy::preserveCurrentBehavior};
  EXPECT_THROW(preserving.writeFile(planned("f", "///", "x"), destination, true),
               ExportPathTemplateError);
  for (const std::string path : {".", "a/.", "./."}) {
    try {
      writer.writeFile(planned("f", path, "x"), destination, true);
      ADD_FAILURE() << path;
    } catch (const ExportPathTemplateError& error) {
      EXPECT_EQ(error.kind(), ExportPathTemplateError::Kind::invalidPathComponent) << path;
    }
  }
  const ExportFileWriter sanitizing{fs, nullptr, ExportPathSafetyPolicy::sanitizePathComponents};
  EXPECT_THROW(sanitizing.writeFile(planned("f", "../..", "x"), destination, true),
               ExportPathTemplateError);
  EXPECT_TRUE(fs->files.empty());
}

TEST_F(FakeWriterTest, EmptyPathFailsBeforeAnyFileIsWritten) {
  for (const bool atomically : {true, false}) {
    fs->files.clear();
    try {
      writer.write({planned("one", "one.md", "1"), planned("blank", "  \n", "2"),
                    planned("three", "three.md", "3")},
                   destination, atomically);
      FAIL();
    } catch (const ExportFileWriterError& error) {
      EXPECT_EQ(error.fileID(), "blank");
      EXPECT_STREQ(error.what(), "Planned export files must provide a destination-relative path.");
    }
    // In place, the files before the bad one are already written.
    EXPECT_EQ(fs->files.count("/root/one.md"), atomically ? 0u : 1u);
    EXPECT_EQ(fs->files.count("/root/three.md"), 0u);
  }
}

// One batch is all or nothing: a later file that fails to stage, or a
// streamed writer that throws (a cancelled run), leaves no file of the
// batch, no staged file, and the old text of a file it would have replaced.
TEST_F(FakeWriterTest, AtomicBatchLeavesNothingWhenALaterFileFails) {
  fs->files["/root/old.md"] = "kept";
  fs->failingWrites.insert("/root/3.md");
  EXPECT_THROW(writer.write({planned("1", "1.md", "1"), planned("old", "old.md", "new"), planned("3", "3.md", "3")},
                            destination, true),
               std::filesystem::filesystem_error);
  EXPECT_EQ(fs->files.count("/root/1.md"), 0u);
  EXPECT_EQ(fs->files.at("/root/old.md"), "kept");
  EXPECT_EQ(fs->stagedFiles, 0);

  struct Cancelled {};
  const std::vector<StreamedExportFile> streamed{
      {planned("1", "1.md", ""), [](ExportTextSink& sink) { sink.write("one"); }},
      {planned("2", "2.md", ""), [](ExportTextSink& sink) {
         sink.write("half of two");
         throw Cancelled{};
       }}};
  EXPECT_THROW(writer.write(streamed, destination, ExportWriteMode::overwrite, {}), Cancelled);
  EXPECT_EQ(fs->files.count("/root/1.md"), 0u);
  EXPECT_EQ(fs->files.count("/root/2.md"), 0u);
  EXPECT_EQ(fs->stagedFiles, 0);
}

TEST_F(FakeWriterTest, StreamedFilesWriteTheSameAsPlannedOnes) {
  fs->files["/root/a.md"] = "A\n";
  const std::vector<StreamedExportFile> streamed{
      {planned("a", "a.md", ""), [](ExportTextSink& sink) {
         sink.write("B");
         sink.write("C");
       }},
      {planned("n", "new/n.md", ""), [](ExportTextSink& sink) { sink.write("\xC3\xA9"); }}};
  const auto results = writer.write(streamed, destination, ExportWriteMode::append, {});
  EXPECT_EQ(fs->files.at("/root/a.md"), "A\n\n\nBC");
  EXPECT_EQ(results[0].action, ExportFileWriteAction::appended);
  EXPECT_EQ(results[0].bytesWritten, 6);
  EXPECT_EQ(results[1].action, ExportFileWriteAction::exported);
  EXPECT_TRUE(results[1].createdParentDirectory);
  EXPECT_EQ(results[1].bytesWritten, 2);

  const ExportMergeStrategies byRole{{"md", std::make_shared<UpperMerge>("role")}};
  writer.write({{planned("a", "a.md", ""), [](ExportTextSink& sink) { sink.write("D"); }}}, destination,
               ExportWriteMode::update, byRole);
  EXPECT_EQ(fs->files.at("/root/a.md"), "role(A\n\n\nBC|D)");
  EXPECT_EQ(fs->stagedFiles, 0);
}

TEST_F(FakeWriterTest, ModesAndActions) {
  auto first =
      writer.write({planned("f", "a/b.md", "A\n")}, destination, ExportWriteMode::append, {}, true);
  EXPECT_EQ(first[0].action, ExportFileWriteAction::exported);
  EXPECT_TRUE(first[0].createdParentDirectory);
  EXPECT_EQ(first[0].url, std::filesystem::path("/root/a/b.md"));

  auto appended =
      writer.write({planned("f", "a/b.md", "B")}, destination, ExportWriteMode::append, {}, true);
  EXPECT_EQ(appended[0].action, ExportFileWriteAction::appended);
  EXPECT_FALSE(appended[0].createdParentDirectory);
  EXPECT_EQ(fs->files.at("/root/a/b.md"), "A\n\n\nB");
  EXPECT_EQ(appended[0].bytesWritten, 5);

  auto replaced = writer.write({planned("f", "a/b.md", "\xC3\xA9")}, destination,
                               ExportWriteMode::overwrite, {}, true);
  EXPECT_EQ(replaced[0].action, ExportFileWriteAction::exported);
  EXPECT_EQ(replaced[0].bytesWritten, 2);

  // update without a strategy replaces
  auto updated =
      writer.write({planned("f", "a/b.md", "C")}, destination, ExportWriteMode::update, {}, true);
  EXPECT_EQ(updated[0].action, ExportFileWriteAction::exported);
  EXPECT_EQ(fs->files.at("/root/a/b.md"), "C");
}

TEST_F(FakeWriterTest, MergeStrategyLookupPrefersFileIDOverRole) {
  fs->files["/root/x.md"] = "old";
  fs->files["/root/y.md"] = "old";
  const ExportMergeStrategies byRole{{"md", std::make_shared<UpperMerge>("role")}};
  auto results = writer.write({planned("x", "x.md", "new"), planned("y", "y.md", "new")},
                              destination, ExportWriteMode::update, byRole, true);
  EXPECT_EQ(results[0].action, ExportFileWriteAction::updated);
  EXPECT_EQ(fs->files.at("/root/x.md"), "role(old|new)");
  EXPECT_EQ(fs->files.at("/root/y.md"), "role(old|new)");

  ExportMergeStrategies both = byRole;
  both["x"] = std::make_shared<UpperMerge>("file");
  writer.write({planned("x", "x.md", "n")}, destination, ExportWriteMode::update, both, true);
  EXPECT_EQ(fs->files.at("/root/x.md"), "file(role(old|new)|n)");
}

TEST_F(FakeWriterTest, BaseRelativePathAndReadFailures) {
  const ExportDestination nested("/root", std::nullopt, "2024");
  const auto result = writer.writeFile(planned("f", "a/b.md", "x"), nested, true);
  EXPECT_EQ(result.url, std::filesystem::path("/root/2024/a/b.md"));
  EXPECT_TRUE(fs->directories.count("/root/2024/a"));

  fs->files["/root/bad.md"] = "\xFF\xFE";
  EXPECT_THROW(
      writer.write({planned("f", "bad.md", "x")}, destination, ExportWriteMode::append, {}, true),
      std::filesystem::filesystem_error);
  EXPECT_EQ(fs->files.at("/root/bad.md"), "\xFF\xFE");
  writer.write({planned("f", "bad.md", "x")}, destination, ExportWriteMode::overwrite, {}, true);
  EXPECT_EQ(fs->files.at("/root/bad.md"), "x");
}

struct RecordingAccess final : ExportBookmarkAccessing {
  bool grant = true;
  mutable int starts = 0, stops = 0;
  ExportBookmarkResolution resolveBookmark(const ExportBookmarkData&) const override { return {}; }
  ExportBookmarkData makeBookmark(const std::filesystem::path&) const override { return {}; }
  bool startAccessing(const std::filesystem::path&) const override {
    ++starts;
    return grant;
  }
  void stopAccessing(const std::filesystem::path&) const override { ++stops; }
};

TEST_F(FakeWriterTest, DestinationAccessIsHeldOnceForTheBatch) {
  auto access = std::make_shared<RecordingAccess>();
  const ExportFileWriter scoped{fs, std::make_shared<SecurityScopedDestinationAccess>(access)};
  fs->failingWrites.insert("/root/2.md");
  EXPECT_THROW(
      scoped.write({planned("1", "1.md", "1"), planned("2", "2.md", "2")}, destination, true),
      std::filesystem::filesystem_error);
  EXPECT_EQ(access->starts, 1);
  EXPECT_EQ(access->stops, 1);
  EXPECT_EQ(fs->files.count("/root/1.md"), 0u);

  access->grant = false;
  EXPECT_THROW(scoped.write({planned("3", "3.md", "3")}, destination, true),
               ExportDestinationAccessError);
  EXPECT_EQ(fs->files.count("/root/3.md"), 0u);
  EXPECT_EQ(access->stops, 1);
}

TEST(RealFileSystemWriterTest, WritesAtomicallyUnderTheDestination) {
  TempDir dir;
  const ExportFileWriter writer{std::make_shared<FileManagerExportFileSystem>(), nullptr};
  const ExportDestination destination(dir.path(), std::nullopt, "");
  auto result = writer.writeFile(planned("f", "notes/day.md", "# Day\n"), destination, true);
  EXPECT_TRUE(result.createdParentDirectory);
  EXPECT_EQ(testing::readFile(dir.path() / "notes/day.md"), "# Day\n");
  EXPECT_EQ(testing::permissionsOf(dir.path() / "notes/day.md") & 0600u, 0600u);

  ::chmod((dir.path() / "notes/day.md").c_str(), 0640);
  writer.write({planned("f", "notes/day.md", "more")}, destination, ExportWriteMode::append, {},
               true);
  EXPECT_EQ(testing::readFile(dir.path() / "notes/day.md"), "# Day\n\n\nmore");
  EXPECT_EQ(testing::permissionsOf(dir.path() / "notes/day.md"), 0640u);

  writer.write({planned("f", "plain.txt", "p")}, destination, ExportWriteMode::overwrite, {},
               false);
  EXPECT_EQ(testing::readFile(dir.path() / "plain.txt"), "p");

  // No temporary files are left behind.
  int entries = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator(dir.path() / "notes"))
    ++entries;
  EXPECT_EQ(entries, 1);
}

std::vector<std::string> entriesOf(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(RealFileSystemWriterTest, AFailedBatchLeavesNoFileAndNoStagedFile) {
  TempDir dir;
  const ExportFileWriter writer{std::make_shared<FileManagerExportFileSystem>(), nullptr};
  const ExportDestination destination(dir.path(), std::nullopt, "");
  testing::writeFile(dir.path() / "b.csv", "old b");
  std::filesystem::create_directories(dir.path() / "taken.md");
  // A folder where the last file goes fails before anything is renamed.
  EXPECT_THROW(writer.write({planned("a", "a.csv", "a"), planned("b", "b.csv", "b"), planned("t", "taken.md", "t")},
                            destination, true),
               std::filesystem::filesystem_error);
  EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string>{"b.csv", "taken.md"}));
  EXPECT_EQ(testing::readFile(dir.path() / "b.csv"), "old b");

  const std::vector<StreamedExportFile> streamed{
      {planned("a", "a.csv", ""), [](ExportTextSink& sink) { sink.write(std::string(3 << 20, 'a')); }},
      {planned("b", "b.csv", ""), [](ExportTextSink& sink) {
         sink.write("partial");
         throw std::runtime_error("renderer failed");
       }}};
  EXPECT_THROW(writer.write(streamed, destination, ExportWriteMode::overwrite, {}), std::runtime_error);
  EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string>{"b.csv", "taken.md"}));
  EXPECT_EQ(testing::readFile(dir.path() / "b.csv"), "old b");
}

TEST(RealFileSystemWriterTest, FixedModeAppliesToNewAndReplacedFiles) {
  TempDir dir;
  const ExportFileWriter writer{std::make_shared<FileManagerExportFileSystem>(0600u), nullptr};
  const ExportDestination destination(dir.path(), std::nullopt, "");
  testing::writeFile(dir.path() / "old.csv", "old");
  ::chmod((dir.path() / "old.csv").c_str(), 0644);
  const std::vector<StreamedExportFile> streamed{
      {planned("n", "new.csv", ""), [](ExportTextSink& sink) { sink.write(std::string(3 << 20, 'n')); }},
      {planned("o", "old.csv", ""), [](ExportTextSink& sink) { sink.write("replaced"); }}};
  const auto results = writer.write(streamed, destination, ExportWriteMode::overwrite, {});
  EXPECT_EQ(results[0].bytesWritten, 3 << 20);
  EXPECT_EQ(std::filesystem::file_size(dir.path() / "new.csv"), 3u << 20);
  EXPECT_EQ(testing::readFile(dir.path() / "old.csv"), "replaced");
  EXPECT_EQ(testing::permissionsOf(dir.path() / "new.csv"), 0600u);
  EXPECT_EQ(testing::permissionsOf(dir.path() / "old.csv"), 0600u);
  EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string>{"new.csv", "old.csv"}));
}

TEST(RealFileSystemWriterTest, OpenTextChecksUTF8AcrossReadPieces) {
  TempDir dir;
  FileManagerExportFileSystem fs;
  const std::string filler(65535, 'a');  // a two-byte character straddles the first read
  const std::vector<std::pair<std::string, bool>> cases{
      {filler + "\xC3\xA9 end", true}, {filler + "\xC3(", false}, {"cut at the end \xE2\x80", false}};
  for (const auto& [text, valid] : cases) {
    testing::writeFile(dir.path() / "t.md", text);
    if (!valid) {
      EXPECT_THROW(fs.openText(dir.path() / "t.md"), std::filesystem::filesystem_error);
      continue;
    }
    const auto source = fs.openText(dir.path() / "t.md");
    std::string back(static_cast<size_t>(source->size()), '\0');
    EXPECT_EQ(source->read(0, back.data(), back.size()), text.size());
    EXPECT_EQ(back, text);
  }
}

TEST(RealFileSystemWriterTest, UpdateModeWithMarkdownMergeDoesNotGrow) {
  TempDir dir;
  const ExportFileWriter writer{std::make_shared<FileManagerExportFileSystem>(), nullptr};
  const ExportDestination destination(dir.path(), std::nullopt, "");
  const std::string document = "---\ntitle: Day\n---\n# Report\n## Summary\nnew\n## Apps\n- a\n";
  const ExportMergeStrategies merge{{"md", std::make_shared<MarkdownMergeStrategy>()}};
  for (int i = 0; i < 3; ++i) {
    writer.write({planned("f", "day.md", document)}, destination, ExportWriteMode::update, merge,
                 true);
  }
  EXPECT_EQ(testing::readFile(dir.path() / "day.md"), document);
}

TEST(RealFileSystemWriterTest, FolderAtTargetAndNulPathsFail) {
  TempDir dir;
  FileManagerExportFileSystem fs;
  std::filesystem::create_directories(dir.path() / "taken.md");
  const ExportFileWriter writer{std::make_shared<FileManagerExportFileSystem>(), nullptr};
  const ExportDestination destination(dir.path(), std::nullopt, "");
  EXPECT_THROW(
      writer.write({planned("f", "taken.md", "x")}, destination, ExportWriteMode::append, {}, true),
      std::filesystem::filesystem_error);
  EXPECT_THROW(writer.write({planned("f", "taken.md", "x")}, destination,
                            ExportWriteMode::overwrite, {}, true),
               std::filesystem::filesystem_error);
  EXPECT_FALSE(fs.fileExists(dir.path() / "missing"));
  EXPECT_THROW(fs.readString(dir.path() / "missing"), std::filesystem::filesystem_error);
}

}  // namespace
}  // namespace kelvra::ExportKit
