#include "web_history/favicon_lookup.h"

#include <gtest/gtest.h>

#include <set>

#include "web_history/web_history_test_support.h"

namespace kelvra::web_history {
namespace {

namespace fs = std::filesystem;
using namespace favicon;

Bytes bytesOf(std::initializer_list<int> values) {
  Bytes bytes;
  for (int v : values) bytes.push_back(static_cast<std::uint8_t>(v));
  return bytes;
}

TEST(FaviconLookupTest, HostKeysAndFileNames) {
  EXPECT_EQ(normalizedHost("  GitHub.COM. \n"), "github.com");
  EXPECT_EQ(normalizedHost("https://user@github.com:8443/path?q=1"), "github.com");
  EXPECT_EQ(normalizedHost("www.Example.org"), "www.example.org");
  EXPECT_EQ(normalizedHost("   "), "");
  EXPECT_EQ(normalizedHost("..."), "");
  EXPECT_EQ(cacheFileName("my_host%3a:1"), "my_host_3a_1");
  EXPECT_EQ(cacheFileName("a/../b"), "a_.._b");
  EXPECT_EQ(cacheFileName("bücher.de"), "bücher.de");
}

TEST(FaviconLookupTest, PatternsAndCandidates) {
  const auto patterns = pageURLPatterns("a_b.com");
  EXPECT_EQ(patterns.size(), 24u);
  EXPECT_EQ(patterns[0], "https://a\\_b.com");
  EXPECT_EQ(patterns[1], "https://a\\_b.com/%");
  EXPECT_EQ(patterns[4], "https://www.a\\_b.com");
  EXPECT_EQ(patterns[8], "https://%.a\\_b.com");
  EXPECT_EQ(patterns[12], "http://a\\_b.com");
  // A host that starts with www. has no second variant.
  EXPECT_EQ(pageURLPatterns("www.x.org").size(), 16u);

  const auto candidates = remoteCandidateURLs("example.org");
  ASSERT_EQ(candidates.size(), 12u);
  EXPECT_EQ(candidates[0], "https://example.org/favicon.ico");
  EXPECT_EQ(candidates[3], "https://www.example.org/favicon.ico");
  EXPECT_EQ(candidates[5], "https://www.example.org/apple-touch-icon-precomposed.png");
  EXPECT_EQ(candidates[6], "http://example.org/favicon.ico");
}

TEST(FaviconLookupTest, AcceptableResponses) {
  const Bytes png = bytesOf({0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A});
  const Bytes html(std::string_view("<html>not found</html>").begin(), std::string_view("<html>not found</html>").end());
  struct Case { Bytes bytes; bool http; int status; const char* type; bool accepted; };
  const Case cases[] = {
      {png, true, 200, "application/octet-stream", true},  // by signature
      {html, true, 200, "text/html", false},
      {html, true, 200, "Image/X-Icon", true},              // by type
      {html, true, 200, "image/vnd.microsoft.icon", true},
      {png, true, 404, "image/png", false},
      {png, false, 200, "image/png", false},
      {{}, true, 200, "image/png", false},
      {Bytes(kMaxIconBytes, 0), true, 200, "image/png", true},
      {Bytes(kMaxIconBytes + 1, 0), true, 200, "image/png", false},
      {bytesOf({0xFF, 0xD8, 0xFF, 0xE0}), true, 200, "", true},
      {bytesOf({'G', 'I', 'F', '8'}), true, 200, "", true},
      {bytesOf({0, 0, 1, 0}), true, 200, "", true},
      {bytesOf({'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'}), true, 200, "", true},
      {bytesOf({'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}), true, 200, "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isAcceptableImageResponse(c.bytes, c.http, c.status, c.type), c.accepted)
        << c.type << " " << c.status << " " << c.bytes.size();
  }
}

class FaviconDatabaseTest : public ::testing::Test {
 protected:
  fs::path addIcons(const fs::path& profile, const std::vector<std::pair<std::string, int>>& pages) {
    const auto path = profile / "Favicons";
    testing::buildFixtureDatabase("chromium_favicons.sql", path);
    auto db = sql::Database::open(path, {.mode = sql::OpenMode::ReadWrite});
    int id = 1;
    for (const auto& [page, width] : pages) {
      auto mapping = db.prepare("INSERT INTO icon_mapping(page_url, icon_id) VALUES (?, ?)");
      mapping.bind(1, page).bind(2, id).run();
      auto bitmap = db.prepare("INSERT INTO favicon_bitmaps(icon_id, image_data, width, height) VALUES (?, ?, ?, ?)");
      const std::string data = profile.filename().string() + ":" + page + ":" + std::to_string(width);
      bitmap.bind(1, id).bindBlob(2, data.data(), data.size()).bind(3, width).bind(4, width).run();
      ++id;
    }
    return path;
  }
  static std::string text(const std::optional<Bytes>& bytes) {
    return bytes ? std::string(bytes->begin(), bytes->end()) : "<none>";
  }
  kelvra::testing::TempDir dir;
};

TEST_F(FaviconDatabaseTest, ProfileOrderAndHostMatching) {
  const auto chrome = dir / "google-chrome";
  const auto brave = dir / "Brave-Browser";
  addIcons(chrome / "Profile 1", {{"https://example.com/", 64}});
  addIcons(chrome / "Default", {{"https://example.com/page", 16}, {"https://www.example.com/", 32},
                                {"https://cdn.example.com/x", 128}, {"https://notexample.com/", 256},
                                {"https://a_b.org/", 16}, {"https://axb.org/", 64}});
  addIcons(brave / "Guest Profile", {{"https://only-guest.net/", 16}});
  fs::create_directories(brave / ".hidden");
  const auto databases = faviconDatabaseURLs({chrome, brave, dir / "missing"});
  ASSERT_EQ(databases.size(), 3u);
  EXPECT_EQ(databases[0], chrome / "Default" / "Favicons");
  EXPECT_EQ(databases[1], chrome / "Profile 1" / "Favicons");
  EXPECT_EQ(databases[2], brave / "Guest Profile" / "Favicons");

  // Pages of the host, its www. twin and its subdomains count; the widest wins.
  EXPECT_EQ(text(queryFaviconDatabase(databases[0], "example.com")), "Default:https://cdn.example.com/x:128");
  EXPECT_EQ(text(queryFaviconDatabase(databases[0], "www.example.com")), "Default:https://www.example.com/:32");
  // "_" matches itself only.
  EXPECT_EQ(text(queryFaviconDatabase(databases[0], "a_b.org")), "Default:https://a_b.org/:16");
  EXPECT_EQ(text(queryFaviconDatabase(dir / "missing" / "Favicons", "example.com")), "<none>");

  FaviconLocalSources sources(dir / "cache" / "favicons", {chrome, brave});
  EXPECT_EQ(text(sources.lookup("only-guest.net")), "Guest Profile:https://only-guest.net/:16");
  EXPECT_EQ(kelvra::testing::permissionsOf(sources.cacheFile("only-guest.net")), 0600u);
  EXPECT_EQ(sources.cacheFile("only-guest.net").filename(), "only-guest.net.favicon");
  // Once found, memory answers even after the sources are gone.
  fs::remove_all(brave);
  fs::remove(sources.cacheFile("only-guest.net"));
  EXPECT_EQ(text(sources.lookup("only-guest.net")), "Guest Profile:https://only-guest.net/:16");
}

TEST_F(FaviconDatabaseTest, DiskCacheComesBeforeBrowsersAndEmptyFilesAreIgnored) {
  const auto chrome = dir / "google-chrome";
  addIcons(chrome / "Default", {{"https://site.io/", 16}});
  FaviconLocalSources writer(dir / "favicons", {});
  writer.remember("site.io", Bytes{'d', 'i', 's', 'k'});
  FaviconLocalSources reader(dir / "favicons", {chrome});
  EXPECT_EQ(text(reader.lookup("site.io")), "disk");
  kelvra::testing::writeFile(reader.cacheFile("other.io"), "");
  EXPECT_EQ(text(reader.lookup("other.io")), "<none>");
  EXPECT_EQ(text(reader.lookup("")), "<none>");
}

}  // namespace
}  // namespace kelvra::web_history
