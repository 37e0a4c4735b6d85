#include "platform/browser_bridge/browser_bridge_setup.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <sys/stat.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "tests/support/temp_dir.h"

namespace kelvra::platform {
namespace {

namespace fs = std::filesystem;

nlohmann::json readJson(const fs::path& path) {
  std::ifstream in(path);
  return nlohmann::json::parse(in);
}

class BrowserBridgeSetupTest : public ::testing::Test {
 protected:
  testing::TempDir dir;
  fs::path home = dir / "home";
  fs::path config = dir / "home/.config";
  fs::path host = dir / "lib/kelvra/kelvra-browser-host";
  std::set<std::string> programs;

  void SetUp() override {
    fs::create_directories(config);
    fs::create_directories(host.parent_path());
    testing::writeFile(host, "#!/bin/sh\n");
    fs::permissions(host, fs::perms::owner_all);
  }
  BrowserBridgeSetup setup() {
    return BrowserBridgeSetup({home, config, host, [this](const std::string& p) { return programs.count(p) > 0; }});
  }
  BrowserBridgeBrowserState state(const std::string& browser) {
    for (const auto& s : setup().inspect()) {
      if (s.browser == browser) return s;
    }
    ADD_FAILURE() << browser;
    return {};
  }
};

TEST_F(BrowserBridgeSetupTest, WritesManifestsPinnedToOurExtensionForInstalledBrowsersOnly) {
  fs::create_directories(config / "chromium");        // a Chromium profile
  fs::create_directories(home / ".mozilla/firefox");  // the classic Firefox layout
  programs.insert("brave-browser");                   // Brave, never started yet
  EXPECT_EQ(state("Chromium").host, BrowserBridgeBrowserState::Host::missing);
  EXPECT_FALSE(state("Google Chrome").browserInstalled);

  const auto written = setup().install();
  const fs::path chromium = config / "chromium/NativeMessagingHosts/com.vantrell.kelvra.browser_bridge.json";
  const fs::path brave = config / "BraveSoftware/Brave-Browser/NativeMessagingHosts/com.vantrell.kelvra.browser_bridge.json";
  const fs::path firefox = home / ".mozilla/native-messaging-hosts/com.vantrell.kelvra.browser_bridge.json";
  EXPECT_EQ(std::set<fs::path>(written.begin(), written.end()), (std::set<fs::path>{chromium, brave, firefox}));
  EXPECT_FALSE(fs::exists(config / "google-chrome"));
  EXPECT_FALSE(fs::exists(config / "mozilla"));
  EXPECT_EQ(testing::permissionsOf(chromium), 0644u);

  const auto manifest = readJson(chromium);
  EXPECT_EQ(manifest["name"], "com.vantrell.kelvra.browser_bridge");
  EXPECT_EQ(manifest["path"], host.string());
  EXPECT_EQ(manifest["type"], "stdio");
  EXPECT_EQ(manifest["allowed_origins"], nlohmann::json({"chrome-extension://knjkbhhjgbfchjcjldboiheeecbijbpa/"}));
  EXPECT_FALSE(manifest.contains("allowed_extensions"));
  EXPECT_EQ(readJson(firefox)["allowed_extensions"], nlohmann::json({"browser-bridge@kelvra.vantrell.com"}));
  EXPECT_FALSE(readJson(firefox).contains("allowed_origins"));
  EXPECT_EQ(state("Chromium").host, BrowserBridgeBrowserState::Host::installed);
  EXPECT_EQ(state("Firefox").host, BrowserBridgeBrowserState::Host::installed);

  // kelvra moved: the manifests name another program until installed again.
  host = dir / "elsewhere/kelvra-browser-host";
  EXPECT_EQ(state("Chromium").host, BrowserBridgeBrowserState::Host::outdated);
}

TEST_F(BrowserBridgeSetupTest, RemovingTakesExactlyOurFiles) {
  fs::create_directories(config / "chromium");
  fs::create_directories(config / "google-chrome/NativeMessagingHosts");
  setup().install();
  // Another program's manifest, and a file of our name that is not ours.
  testing::writeFile(config / "chromium/NativeMessagingHosts/org.example.other.json", "{}");
  testing::writeFile(config / "google-chrome/NativeMessagingHosts/com.vantrell.kelvra.browser_bridge.json",
                     R"({"name":"org.example.other","path":"/bin/true"})");

  const auto removed = setup().remove();
  ASSERT_EQ(removed.size(), 1u);
  EXPECT_EQ(removed.front(), config / "chromium/NativeMessagingHosts/com.vantrell.kelvra.browser_bridge.json");
  EXPECT_FALSE(fs::exists(removed.front()));
  EXPECT_TRUE(fs::exists(config / "chromium/NativeMessagingHosts/org.example.other.json"));
  EXPECT_TRUE(fs::exists(config / "google-chrome/NativeMessagingHosts/com.vantrell.kelvra.browser_bridge.json"));
  EXPECT_EQ(state("Chromium").host, BrowserBridgeBrowserState::Host::missing);
  EXPECT_TRUE(setup().remove().empty());
}

TEST_F(BrowserBridgeSetupTest, WritesNothingWithoutTheHostProgram) {
  fs::create_directories(config / "chromium");
  fs::remove(host);
  EXPECT_TRUE(setup().install().empty());
  EXPECT_FALSE(fs::exists(config / "chromium/NativeMessagingHosts"));
}

// The manifests' pinned IDs must be the extension's real ones: Chromium
// derives its ID from the manifest's public key.
TEST(BrowserBridgeExtensionTest, ManifestsMatchTheIDsTheHostManifestsAllow) {
  const fs::path folder = KELVRA_BROWSER_BRIDGE_EXTENSION_DIR;
  const auto chromium = readJson(folder / "manifest.chromium.json");
  const std::string key = chromium["key"];
  std::vector<unsigned char> der(key.size());
  const int length = EVP_DecodeBlock(der.data(), reinterpret_cast<const unsigned char*>(key.data()),
                                     static_cast<int>(key.size()));
  ASSERT_GT(length, 0);
  // EVP_DecodeBlock counts base64 padding as zero bytes.
  std::size_t size = static_cast<std::size_t>(length);
  for (auto c = key.rbegin(); c != key.rend() && *c == '='; ++c) --size;
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(der.data(), size, digest);
  std::string id;
  for (int i = 0; i < 16; ++i) {
    id += static_cast<char>('a' + (digest[i] >> 4));
    id += static_cast<char>('a' + (digest[i] & 0xf));
  }
  EXPECT_EQ(id, kBrowserBridgeChromiumExtensionId);

  const auto firefox = readJson(folder / "manifest.firefox.json");
  EXPECT_EQ(firefox["browser_specific_settings"]["gecko"]["id"], kBrowserBridgeFirefoxExtensionId);
  // Nothing beyond what the bridge needs.
  for (const auto& manifest : {chromium, firefox}) {
    EXPECT_EQ(manifest["permissions"], nlohmann::json({"tabs", "nativeMessaging"}));
    EXPECT_FALSE(manifest.contains("host_permissions"));
    EXPECT_FALSE(manifest.contains("content_scripts"));
  }
}

}  // namespace
}  // namespace kelvra::platform
