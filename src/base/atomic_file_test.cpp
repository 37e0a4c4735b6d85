#include "base/atomic_file.h"

#include <sys/stat.h>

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

}  // namespace
}  // namespace kelvra
