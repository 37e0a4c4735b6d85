#include "export_engine/export_destination_access.h"

#include <gtest/gtest.h>

#include <map>

namespace kelvra::ExportKit {
namespace {

using nlohmann::json;

struct MemoryStore final : ExportDestinationDataStoring {
  std::map<std::string, std::string> strings;
  std::map<std::string, ExportBookmarkData> datas;
  std::optional<std::string> string(const std::string& key) const override {
    auto it = strings.find(key);
    return it == strings.end() ? std::nullopt : std::optional(it->second);
  }
  std::optional<ExportBookmarkData> data(const std::string& key) const override {
    auto it = datas.find(key);
    return it == datas.end() ? std::nullopt : std::optional(it->second);
  }
  void setString(const std::string& value, const std::string& key) override {
    strings[key] = value;
  }
  void setData(const ExportBookmarkData& value, const std::string& key) override {
    datas[key] = value;
  }
  void removeValue(const std::string& key) override {
    strings.erase(key);
    datas.erase(key);
  }
};

struct ScriptedBookmarks final : ExportBookmarkAccessing {
  bool resolveFails = false, stale = false, grant = true, makeFails = false;
  mutable int stops = 0;
  ExportBookmarkResolution resolveBookmark(const ExportBookmarkData& data) const override {
    if (resolveFails) throw ExportBookmarkError("gone");
    return {std::string(data.begin(), data.end()), stale};
  }
  ExportBookmarkData makeBookmark(const std::filesystem::path& url) const override {
    if (makeFails) throw ExportBookmarkError("cannot make");
    const auto text = url.string() + "#new";
    return {text.begin(), text.end()};
  }
  bool startAccessing(const std::filesystem::path&) const override { return grant; }
  void stopAccessing(const std::filesystem::path&) const override { ++stops; }
};

ExportBookmarkData bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

class BookmarkStoreTest : public ::testing::Test {
 protected:
  std::shared_ptr<MemoryStore> storage = std::make_shared<MemoryStore>();
  std::shared_ptr<ScriptedBookmarks> bookmarks = std::make_shared<ScriptedBookmarks>();
  ExportDestinationBookmarkStore store{storage, bookmarks, {"bm", "base"}, "Kelvra"};
};

TEST(ExportDestinationTest, DisplayNameBaseDirectoryAndJSON) {
  const ExportDestination destination("/Users/a/Reports", std::nullopt, "2024/Q1");
  EXPECT_EQ(destination.displayName, "Reports");
  EXPECT_EQ(ExportDestination("/Users/a/Reports/", std::nullopt, "").displayName, "Reports");
  EXPECT_EQ(destination.baseDirectoryURL(ExportPathSafetyPolicy::rejectTraversalAndAbsolutePaths),
            std::filesystem::path("/Users/a/Reports/2024/Q1"));
  EXPECT_EQ(ExportDestination("/r", "R", "")
                .baseDirectoryURL(ExportPathSafetyPolicy::rejectTraversalAndAbsolutePaths),
            std::filesystem::path("/r"));
  EXPECT_THROW(ExportDestination("/r", "R", "/abs")
                   .baseDirectoryURL(ExportPathSafetyPolicy::rejectTraversalAndAbsolutePaths),
               ExportPathTemplateError);

  const ExportDestination odd("/home/me/My Exports/ü%", std::string("Shown"), "a/b");
  const json encoded = odd;
  EXPECT_EQ(encoded.at("rootURL"), "file:///home/me/My%20Exports/%C3%BC%25");
  EXPECT_EQ(encoded.get<ExportDestination>(), odd);
  for (const char* key : {"displayName", "baseRelativePath", "rootURL"}) {
    auto missing = encoded;
    missing.erase(key);
    EXPECT_ANY_THROW(missing.get<ExportDestination>()) << key;
  }
  EXPECT_ANY_THROW(
      json::parse(R"({"rootURL":"file:///a%00b","displayName":"x","baseRelativePath":""})")
          .get<ExportDestination>());
  EXPECT_ANY_THROW(json("Overwrite").get<ExportWriteMode>());
  EXPECT_EQ(json("append").get<ExportWriteMode>(), ExportWriteMode::append);
  EXPECT_NE((ExportWarning{"a", "x"}), (ExportWarning{"a", "y"}));
}

TEST_F(BookmarkStoreTest, NothingStored) {
  EXPECT_FALSE(store.loadDestination());
  EXPECT_TRUE(storage->strings.empty());
  EXPECT_EQ(store.loadBaseRelativePath(), "Kelvra");
  store.saveBaseRelativePath("");
  EXPECT_EQ(store.loadBaseRelativePath(), "");
}

TEST_F(BookmarkStoreTest, UnresolvableBookmarkIsDropped) {
  storage->datas["bm"] = bytes("/gone");
  bookmarks->resolveFails = true;
  EXPECT_THROW(store.loadDestination(), ExportBookmarkError);
  EXPECT_FALSE(store.loadDestination());
}

TEST_F(BookmarkStoreTest, StaleBookmarks) {
  storage->datas["bm"] = bytes("/data/Exports");
  storage->strings["base"] = "sub";
  bookmarks->stale = true;
  auto destination = store.loadDestination();
  ASSERT_TRUE(destination);
  EXPECT_EQ(*destination, ExportDestination("/data/Exports", std::string("Exports"), "sub"));
  EXPECT_EQ(storage->datas["bm"], bytes("/data/Exports#new"));
  EXPECT_EQ(bookmarks->stops, 1);

  storage->datas["bm"] = bytes("/data/Exports");
  bookmarks->grant = false;
  EXPECT_TRUE(store.loadDestination());
  EXPECT_EQ(storage->datas["bm"], bytes("/data/Exports"));
  EXPECT_EQ(bookmarks->stops, 1);

  bookmarks->grant = true;
  bookmarks->makeFails = true;
  EXPECT_THROW(store.loadDestination(), ExportBookmarkError);
  EXPECT_EQ(storage->datas.count("bm"), 0u);
  EXPECT_EQ(bookmarks->stops, 2);
}

TEST_F(BookmarkStoreTest, ClearKeepsBasePath) {
  store.saveBookmark("/x");
  store.saveBaseRelativePath("p");
  store.clearBookmark();
  EXPECT_FALSE(store.loadDestination());
  EXPECT_EQ(store.loadBaseRelativePath(), "p");
}

TEST(PlainPathBookmarkAccessTest, KeepsAPlainPath) {
  auto access = std::make_shared<PlainPathBookmarkAccess>();
  auto storage = std::make_shared<MemoryStore>();
  ExportDestinationBookmarkStore store(storage, access, {"bm", "base"}, "");
  store.saveBookmark("/home/me/Exports");
  EXPECT_EQ(storage->datas["bm"], bytes("/home/me/Exports"));
  EXPECT_EQ(store.loadDestination()->rootURL, std::filesystem::path("/home/me/Exports"));
  EXPECT_THROW(store.saveBookmark("relative"), ExportBookmarkError);
  storage->datas["bm"] = bytes("not absolute");
  EXPECT_THROW(store.loadDestination(), ExportBookmarkError);
  EXPECT_EQ(storage->datas.count("bm"), 0u);
}

TEST(DestinationAccessTest, SecurityScopedPairsStartAndStop) {
  auto bookmarks = std::make_shared<ScriptedBookmarks>();
  const SecurityScopedDestinationAccess access(bookmarks);
  EXPECT_EQ(access.withAccessReturning("/x", [] { return 7; }), 7);
  EXPECT_THROW(access.withAccess("/x", [] { throw std::runtime_error("body"); }),
               std::runtime_error);
  EXPECT_EQ(bookmarks->stops, 2);
  bookmarks->grant = false;
  bool ran = false;
  try {
    access.withAccess("/x", [&] { ran = true; });
    FAIL();
  } catch (const ExportDestinationAccessError& error) {
    EXPECT_EQ(error.url(), std::filesystem::path("/x"));
    EXPECT_STREQ(error.what(),
                 "Cannot access the selected export destination. Please re-select it.");
  }
  EXPECT_FALSE(ran);
  EXPECT_EQ(bookmarks->stops, 2);
  EXPECT_EQ(PassthroughDestinationAccess().withAccessReturning("/x", [] { return 1; }), 1);
}

}  // namespace
}  // namespace kelvra::ExportKit
