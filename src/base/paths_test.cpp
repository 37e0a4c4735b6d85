#include "base/paths.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace kelvra {
namespace {

using kelvra::testing::permissionsOf;
using kelvra::testing::ScopedEnv;
using kelvra::testing::TempDir;

TEST(PathsTest, DataDirectoryFollowsXdgAndIsPrivate) {
  TempDir dir;
  ScopedEnv data("XDG_DATA_HOME", (dir / "xdg").c_str());
  const auto folder = dataDirectory();
  EXPECT_EQ(folder, dir / "xdg" / "kelvra");
  EXPECT_EQ(permissionsOf(folder), 0700u);
}

TEST(PathsTest, RelativeXdgValueFallsBackToHome) {
  TempDir dir;
  ScopedEnv home("HOME", dir.path().c_str());
  ScopedEnv data("XDG_DATA_HOME", "relative/path");
  EXPECT_EQ(dataDirectory(), dir / ".local" / "share" / "kelvra");
}

TEST(PathsTest, ExistingLooseFolderIsTightened) {
  TempDir dir;
  const auto folder = dir / "kelvra";
  std::filesystem::create_directory(folder);
  std::filesystem::permissions(folder, std::filesystem::perms(0755));
  ensurePrivateDirectory(folder);
  EXPECT_EQ(permissionsOf(folder), 0700u);
}

}  // namespace
}  // namespace kelvra
