#include "web_history/favicon_lookup.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>

#include "base/atomic_file.h"
#include "base/data_access.h"
#include "base/paths.h"
#include "sql/database.h"
#include "web_history/browser_locations.h"
#include "web_history/url_rules.h"

namespace kelvra::web_history {
namespace fs = std::filesystem;

namespace favicon {
namespace {

std::string trimmedWhitespace(const std::string& text) {
  const auto begin = text.find_first_not_of(" \t\r\n\v\f");
  if (begin == std::string::npos) return {};
  const auto end = text.find_last_not_of(" \t\r\n\v\f");
  return text.substr(begin, end - begin + 1);
}

std::string lowercased(const std::string& text) {
  std::string out;
  icu::UnicodeString::fromUTF8(text).toLower().toUTF8String(out);
  return out;
}

std::string escapedForLike(const std::string& host) {
  std::string escaped;
  for (char c : host) {
    if (c == '\\' || c == '%' || c == '_') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

std::vector<std::string> hostVariants(const std::string& key) {
  std::vector<std::string> hosts{key};
  if (key.rfind("www.", 0) != 0) hosts.push_back("www." + key);
  return hosts;
}

}  // namespace

std::string normalizedHost(const std::string& text) {
  const auto trimmed = trimmedWhitespace(text);
  if (trimmed.empty()) return {};
  const std::string candidate = trimmed.find("://") != std::string::npos ? trimmed : "https://" + trimmed;
  std::string host = trimmed;
  if (auto parsed = parseUrl(candidate); parsed && parsed->host && !parsed->host->empty()) host = *parsed->host;
  const auto first = host.find_first_not_of('.');
  if (first == std::string::npos) return {};
  host = host.substr(first, host.find_last_not_of('.') - first + 1);
  return lowercased(host);
}

std::string cacheFileName(const std::string& key) {
  std::string name;
  const auto* bytes = reinterpret_cast<const uint8_t*>(key.data());
  const int32_t length = static_cast<int32_t>(key.size());
  int32_t offset = 0;
  while (offset < length) {
    const int32_t begin = offset;
    UChar32 c;
    U8_NEXT(bytes, offset, length, c);
    const bool keep = c >= 0 && (u_isalnum(c) || (U_GET_GC_MASK(c) & U_GC_M_MASK) != 0 || c == '-' || c == '.');
    if (keep) {
      name.append(key, static_cast<std::size_t>(begin), static_cast<std::size_t>(offset - begin));
    } else {
      name += '_';
    }
  }
  return name;
}

std::vector<std::string> pageURLPatterns(const std::string& key) {
  std::vector<std::string> patterns;
  auto add = [&](const std::string& base) {
    for (const char* suffix : {"", "/%", "?%", "#%"}) {
      const auto pattern = base + suffix;
      if (std::find(patterns.begin(), patterns.end(), pattern) == patterns.end()) patterns.push_back(pattern);
    }
  };
  for (const char* scheme : {"https", "http"}) {
    for (const auto& host : hostVariants(key)) add(std::string(scheme) + "://" + escapedForLike(host));
    add(std::string(scheme) + "://%." + escapedForLike(key));
  }
  return patterns;
}

std::vector<std::string> remoteCandidateURLs(const std::string& key) {
  std::vector<std::string> urls;
  for (const char* scheme : {"https", "http"}) {
    for (const auto& host : hostVariants(key)) {
      for (const char* path : {"/favicon.ico", "/apple-touch-icon.png", "/apple-touch-icon-precomposed.png"}) {
        const std::string url = std::string(scheme) + "://" + host + path;
        if (auto parsed = parseUrl(url); parsed && parsed->host && !parsed->host->empty()) urls.push_back(url);
      }
    }
  }
  return urls;
}

bool hasImageSignature(const Bytes& bytes) {
  if (bytes.size() < 4) return false;
  auto startsWith = [&](std::initializer_list<std::uint8_t> prefix) {
    return std::equal(prefix.begin(), prefix.end(), bytes.begin());
  };
  if (startsWith({0x89, 0x50, 0x4E, 0x47}) || startsWith({0xFF, 0xD8, 0xFF}) || startsWith({'G', 'I', 'F'}) ||
      startsWith({0x00, 0x00, 0x01, 0x00}))
    return true;
  return bytes.size() >= 12 && startsWith({'R', 'I', 'F', 'F'}) && bytes[8] == 'W' && bytes[9] == 'E' &&
         bytes[10] == 'B' && bytes[11] == 'P';
}

bool isAcceptableImageResponse(const Bytes& bytes, bool isHttp, int status, const std::string& contentType) {
  if (bytes.empty() || bytes.size() > kMaxIconBytes) return false;
  if (!isHttp || status < 200 || status > 299) return false;
  const auto type = lowercasedASCII(contentType);
  if (type.find("image/") != std::string::npos || type.find("vnd.microsoft.icon") != std::string::npos) return true;
  return hasImageSignature(bytes);
}

std::vector<fs::path> faviconDatabaseURLs(const std::vector<fs::path>& dataFolders) {
  std::vector<std::pair<std::string, fs::path>> keyed;
  std::set<fs::path> seen;
  for (const auto& folder : dataFolders) {
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      const auto name = it->path().filename().string();
      if (name.empty() || name[0] == '.') continue;
      std::error_code typeError;
      if (!it->is_directory(typeError) || typeError) continue;
      const auto database = it->path() / "Favicons";
      std::error_code existsError;
      if (!fs::exists(database, existsError) || !seen.insert(database).second) continue;
      const char* group = name == "Default" ? "0" : (name.rfind("Profile", 0) == 0 ? "1" : "2");
      keyed.emplace_back(std::string(group) + "-" + database.string(), database);
    }
  }
  std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<fs::path> databases;
  for (auto& [key, path] : keyed) databases.push_back(std::move(path));
  return databases;
}

std::optional<Bytes> queryFaviconDatabase(const fs::path& database, const std::string& key) {
  const auto patterns = pageURLPatterns(key);
  if (patterns.empty()) return std::nullopt;
  try {
    sql::OpenOptions options;
    options.mode = sql::OpenMode::ReadOnly;
    options.busyTimeoutMs = 100;  // a browser holding the file costs at most this long
    auto db = sql::Database::open(database, options);
    std::string query = "SELECT b.image_data\nFROM favicon_bitmaps b\nJOIN icon_mapping m ON m.icon_id = b.icon_id\nWHERE ";
    for (std::size_t i = 0; i < patterns.size(); ++i) {
      if (i > 0) query += " OR ";
      query += "m.page_url LIKE ? ESCAPE '\\' COLLATE NOCASE";
    }
    query += "\nORDER BY b.width DESC, b.height DESC, b.last_updated DESC\nLIMIT 1;";
    auto statement = db.prepare(query);
    for (std::size_t i = 0; i < patterns.size(); ++i) statement.bind(static_cast<int>(i + 1), patterns[i]);
    if (!statement.step() || statement.isNull(0)) return std::nullopt;
    auto blob = statement.columnBlob(0);
    if (blob.empty() || blob.size() > kMaxIconBytes) return std::nullopt;
    return blob;
  } catch (const sql::SqlError&) {
    return std::nullopt;
  }
}

}  // namespace favicon

FaviconLocalSources::FaviconLocalSources(fs::path cacheFolder, std::vector<fs::path> browserDataFolders)
    : m_cacheFolder(std::move(cacheFolder)), m_browserDataFolders(std::move(browserDataFolders)) {}

std::shared_ptr<FaviconLocalSources> FaviconLocalSources::standard() {
  return std::make_shared<FaviconLocalSources>(standardCacheFolder(),
                                               BrowserHistoryLocations::standard().faviconDataFolders());
}

fs::path FaviconLocalSources::standardCacheFolder() { return xdgDataHome() / "kelvra" / "favicons"; }

fs::path FaviconLocalSources::cacheFile(const std::string& key) const {
  return m_cacheFolder / (favicon::cacheFileName(key) + ".favicon");
}

std::optional<Bytes> FaviconLocalSources::fromMemory(const std::string& key) const {
  std::lock_guard<std::mutex> guard(m_mutex);
  if (auto it = m_memory.find(key); it != m_memory.end()) return it->second;
  return std::nullopt;
}

std::optional<Bytes> FaviconLocalSources::fromDisk(const std::string& key) {
  std::ifstream in(cacheFile(key), std::ios::binary);
  if (!in) return std::nullopt;
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) return std::nullopt;
  std::lock_guard<std::mutex> guard(m_mutex);
  m_memory[key] = bytes;
  return bytes;
}

std::optional<Bytes> FaviconLocalSources::fromBrowsers(const std::string& key) {
  KELVRA_CHECK_DATA_SCOPE("WebsiteFaviconProvider.localBrowserFavicon");
  for (const auto& database : favicon::faviconDatabaseURLs(m_browserDataFolders)) {
    if (auto bytes = favicon::queryFaviconDatabase(database, key)) {
      remember(key, *bytes);
      return bytes;
    }
  }
  return std::nullopt;
}

std::optional<Bytes> FaviconLocalSources::lookup(const std::string& key) {
  if (key.empty()) return std::nullopt;
  if (auto bytes = fromMemory(key)) return bytes;
  if (auto bytes = fromDisk(key)) return bytes;
  return fromBrowsers(key);
}

void FaviconLocalSources::remember(const std::string& key, const Bytes& bytes) {
  rememberInMemory(key, bytes);
  saveToDisk(key, bytes);
}

void FaviconLocalSources::rememberInMemory(const std::string& key, const Bytes& bytes) {
  if (key.empty() || bytes.empty()) return;
  std::lock_guard<std::mutex> guard(m_mutex);
  m_memory[key] = bytes;
}

void FaviconLocalSources::saveToDisk(const std::string& key, const Bytes& bytes) {
  if (key.empty() || bytes.empty()) return;
  try {
    ensurePrivateDirectory(m_cacheFolder);
    writeFileAtomically(cacheFile(key), std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  } catch (const std::exception&) {
    // The memory copy still serves this run; the disk copy is a nicety.
  }
}

}  // namespace kelvra::web_history
