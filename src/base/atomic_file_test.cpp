#include "base/atomic_file.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "base/file_error.h"
#include "tests/support/temp_dir.h"

namespace kelvra {
namespace {

using testing::TempDir;

TEST(AtomicFileTest, CreatesWithFinalPermissionsAndReplaces) {
  TempDir dir;
  const auto path = dir / "state.json";
  writeFileAtomically(path, "one", 0600);
  EXPECT_EQ(kelvra::testing::readFile(path), "one");
  EXPECT_EQ(kelvra::testing::permissionsOf(path), 0600u);

  writeFileAtomically(path, "two", 0644);
  EXPECT_EQ(kelvra::testing::readFile(path), "two");
  EXPECT_EQ(kelvra::testing::permissionsOf(path), 0644u);
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(AtomicFileTest, FailureKeepsOldFileAndReportsPath) {
  TempDir dir;
  const auto folder = dir / "locked";
  std::filesystem::create_directory(folder);
  const auto path = folder / "file";
  writeFileAtomically(path, "kept");
  ::chmod(folder.c_str(), 0500);
  if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
  try {
    writeFileAtomically(path, "lost");
    FAIL() << "expected FileError";
  } catch (const FileError& error) {
    EXPECT_TRUE(error.isPermissionDenied());
    EXPECT_EQ(error.path(), path);
  }
  EXPECT_EQ(kelvra::testing::readFile(path), "kept");
}

TEST(AtomicFileTest, PiecesReplaceTheFileOnlyAtCommit) {
  TempDir dir;
  const auto path = dir / "big.json";
  writeFileAtomically(path, "old");
  {
    AtomicFileWriter writer(path);
    writer.write("new ");
    writer.write("");
    writer.write("pieces");
    EXPECT_EQ(kelvra::testing::readFile(path), "old");
    writer.commit();
  }
  EXPECT_EQ(kelvra::testing::readFile(path), "new pieces");
  EXPECT_EQ(kelvra::testing::permissionsOf(path), 0600u);

  // Abandoned (an encoder that threw): the old file stays, no temporary file is left.
  {
    AtomicFileWriter writer(path);
    writer.write("half");
  }
  EXPECT_EQ(kelvra::testing::readFile(path), "new pieces");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(AtomicFileTest, MissingFolderIsAnError) {
  TempDir dir;
  EXPECT_THROW(writeFileAtomically(dir / "nope" / "file", "x"), FileError);
}

// A write killed before its commit leaves its temporary file, which only a
// later sweep of the folder removes: of the files named, and nothing else.
TEST(AtomicFileTest, LeftoversOfKilledWritesAreRemovedAndNothingElse) {
  TempDir dir;
  const auto path = dir / "state.json";
  writeFileAtomically(path, "kept");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    try {
      AtomicFileWriter writer(path);
      writer.write("half");
      ::kill(::getpid(), SIGKILL);
    } catch (...) {
    }
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  const auto count = [&] { return std::distance(std::filesystem::directory_iterator(dir.path()), {}); };
  ASSERT_EQ(count(), 2) << "the killed write left its temporary file";

  const char* kept[] = {".state.json.Ab1", ".state.json.Ab1!Cd", ".notes.txt.Ab12Cd", "state.json.Ab12Cd"};
  for (const char* name : kept) kelvra::testing::writeFile(dir / name, "x");
  std::filesystem::create_directory(dir / ".state.json.Folder");
  std::filesystem::create_symlink(path, dir / ".state.json.Link12");
  const auto ours = [](std::string_view name) { return name == "state.json"; };
  EXPECT_EQ(removeAtomicWriteLeftovers(dir.path(), ours), 1u);
  EXPECT_EQ(kelvra::testing::readFile(path), "kept");
  EXPECT_EQ(count(), 1 + 4 + 2);
  // Without a list, any file's.
  EXPECT_EQ(removeAtomicWriteLeftovers(dir.path()), 1u);
  EXPECT_FALSE(std::filesystem::exists(dir / ".notes.txt.Ab12Cd"));
  EXPECT_EQ(removeAtomicWriteLeftovers(dir / "missing"), 0u);
}

}  // namespace
}  // namespace kelvra
