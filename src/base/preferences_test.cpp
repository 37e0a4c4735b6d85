#include "base/preferences.h"

#include <gtest/gtest.h>

#include "base/log.h"
#include "tests/support/temp_dir.h"

namespace kelvra {
namespace {

using kelvra::testing::permissionsOf;
using kelvra::testing::readFile;
using kelvra::testing::TempDir;
using kelvra::testing::writeFile;

TEST(PreferencesTest, ValuesKeepTheirTypesAcrossReload) {
  TempDir dir;
  const auto path = dir / "config" / "preferences.json";
  {
    JsonFilePreferencesStore store(path);
    store.setBool("flag", true);
    store.setInt("count", 3);
    store.setDouble("ratio", 1.5);
    store.setString("mode", "short");
    store.setData("blob", Bytes{0, 1, 2, 255});
    store.setStringList("list", {"a", "b"});
  }
  EXPECT_EQ(permissionsOf(path), 0600u);
  EXPECT_EQ(permissionsOf(path.parent_path()), 0700u);

  JsonFilePreferencesStore store(path);
  EXPECT_EQ(store.boolValue("flag"), true);
  EXPECT_EQ(store.intValue("count"), 3);
  EXPECT_EQ(store.doubleValue("count"), 3.0);
  EXPECT_EQ(store.doubleValue("ratio"), 1.5);
  EXPECT_EQ(store.stringValue("mode"), "short");
  EXPECT_EQ(store.dataValue("blob"), (Bytes{0, 1, 2, 255}));
  EXPECT_EQ(store.stringListValue("list"), (std::vector<std::string>{"a", "b"}));

  // Wrong types read as absent, never coerced.
  EXPECT_FALSE(store.boolValue("count"));
  EXPECT_FALSE(store.intValue("flag"));
  EXPECT_FALSE(store.stringValue("blob"));
  EXPECT_FALSE(store.dataValue("mode"));
  EXPECT_FALSE(store.boolValue("missing"));
}

TEST(PreferencesTest, RemoveAndObservers) {
  InMemoryPreferencesStore store;
  std::vector<std::string> changed;
  const auto id = store.addObserver([&](const std::string& key) { changed.push_back(key); });
  store.setBool("a", true);
  store.remove("a");
  store.remove("a");  // already absent: no notification
  store.removeObserver(id);
  store.setBool("b", true);
  EXPECT_EQ(changed, (std::vector<std::string>{"a", "a"}));
  EXPECT_FALSE(store.contains("a"));
}

TEST(PreferencesTest, MalformedFileIsKeptAsideNotOverwritten) {
  TempDir dir;
  const auto path = dir / "preferences.json";
  writeFile(path, "{not json");
  setLogSinkForTesting([](LogLevel, const std::string&) {});
  JsonFilePreferencesStore store(path);
  setLogSinkForTesting({});
  EXPECT_FALSE(store.contains("anything"));
  EXPECT_EQ(readFile(dir / "preferences.json.corrupt"), "{not json");
  store.setBool("x", true);
  EXPECT_EQ(readFile(dir / "preferences.json.corrupt"), "{not json");
}

TEST(PreferencesTest, AFailedWriteIsReportedToTheSetterAndKeepsTheValue) {
  TempDir dir;
  const auto folder = dir / "config";
  std::filesystem::create_directories(folder);
  JsonFilePreferencesStore store(folder / "preferences.json");
  EXPECT_TRUE(store.setBool("first", true).ok());

  // A file where the folder was: no write can succeed, not even as root.
  std::filesystem::remove_all(folder);
  writeFile(folder, "");
  setLogSinkForTesting([](LogLevel, const std::string&) {});
  const PreferencesWrite write = store.setString("second", "kept");
  setLogSinkForTesting({});

  EXPECT_FALSE(write.ok());
  EXPECT_NE(write.error.find("config"), std::string::npos) << write.error;
  EXPECT_EQ(store.stringValue("second"), "kept");
  EXPECT_TRUE(InMemoryPreferencesStore().setBool("x", true).ok());
}

TEST(PreferencesTest, Base64RoundTripAndRejects) {
  for (const Bytes& bytes : {Bytes{}, Bytes{1}, Bytes{1, 2}, Bytes{1, 2, 3}, Bytes{250, 0, 7, 9}}) {
    EXPECT_EQ(base64Decode(base64Encode(bytes)), bytes);
  }
  EXPECT_FALSE(base64Decode("abc"));
  EXPECT_FALSE(base64Decode("ab=c"));
  EXPECT_FALSE(base64Decode("a$==")) ;
}

}  // namespace
}  // namespace kelvra
