#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/preferences.h"  // Bytes

namespace kelvra::web_history {

// The Qt-free half of the website favicon provider: the host key, the two
// caches, the Chromium-family icon databases and the rules a downloaded
// icon must pass. The network fetch lives in the services layer.
namespace favicon {

inline constexpr std::size_t kMaxIconBytes = 524288;

// Trimmed, "https://" put in front when there is no "://", the parsed host
// (else the trimmed text), dots trimmed from both ends, lower case.
std::string normalizedHost(const std::string& text);
// Letters, marks and digits of any script, "-" and "." stay; anything else
// becomes "_", one per character.
std::string cacheFileName(const std::string& key);
// LIKE patterns ("\" escapes) of the pages whose icon counts for the host.
std::vector<std::string> pageURLPatterns(const std::string& key);
// The well-known icon URLs, every https one before any http one.
std::vector<std::string> remoteCandidateURLs(const std::string& key);

bool hasImageSignature(const Bytes& bytes);
// `isHttp` false for a reply that is not HTTP; `status` its status code.
bool isAcceptableImageResponse(const Bytes& bytes, bool isHttp, int status, const std::string& contentType);

// The "Favicons" files of the profile folders under the given browser data
// folders, "Default" profiles first, then "Profile …", then others, by path.
std::vector<std::filesystem::path> faviconDatabaseURLs(const std::vector<std::filesystem::path>& dataFolders);
// The widest, tallest, newest bitmap of any page of the host, read from the
// browser's own file (read-only, 100 ms busy timeout); none on any failure.
std::optional<Bytes> queryFaviconDatabase(const std::filesystem::path& database, const std::string& key);

}  // namespace favicon

// Memory and disk caches and the local browser databases, in that order.
// Thread-safe; failures only mean "not found here".
class FaviconLocalSources {
 public:
  // `cacheFolder`: the "favicons" folder (created 0700 on first save).
  FaviconLocalSources(std::filesystem::path cacheFolder, std::vector<std::filesystem::path> browserDataFolders);

  // The data folder's "favicons", and the Linux browsers' data folders.
  static std::shared_ptr<FaviconLocalSources> standard();
  static std::filesystem::path standardCacheFolder();

  std::optional<Bytes> fromMemory(const std::string& key) const;
  // The cache file when readable and not empty; remembered in memory.
  std::optional<Bytes> fromDisk(const std::string& key);
  // The first icon database with an icon for the host; remembered in both caches.
  std::optional<Bytes> fromBrowsers(const std::string& key);
  // Memory, disk, then the browsers.
  std::optional<Bytes> lookup(const std::string& key);

  // Keeps an icon found elsewhere in both caches (empty bytes are ignored).
  void remember(const std::string& key, const Bytes& bytes);
  void rememberInMemory(const std::string& key, const Bytes& bytes);
  // Writes the cache file atomically (0600); failures are ignored.
  void saveToDisk(const std::string& key, const Bytes& bytes);

  std::filesystem::path cacheFile(const std::string& key) const;

 private:
  std::filesystem::path m_cacheFolder;
  std::vector<std::filesystem::path> m_browserDataFolders;
  mutable std::mutex m_mutex;
  std::map<std::string, Bytes> m_memory;
};

}  // namespace kelvra::web_history
