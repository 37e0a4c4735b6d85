#include "store/device_info.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "base/atomic_file.h"
#include "base/paths.h"
#include "store/models.h"
#include "store/text.h"

namespace kelvra {
namespace {

constexpr const char* kFallback = "Linux";
// The machine id is a secret of the machine; only a keyed hash of it leaves
// this file, so the stored id cannot be linked to other programs' ids.
constexpr const char* kIdKey = "kelvra.device-id.v1";

std::optional<std::string> readSmallFile(const std::filesystem::path& path) {
  if (path.empty()) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text(4096, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

std::string upToNul(std::string text) {
  const auto nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  return trimWhitespaceAndNewlines(text);
}

// KEY=value files (os-release, machine-info): the value unquoted.
std::optional<std::string> keyValue(const std::filesystem::path& path, const std::string& key) {
  const auto text = readSmallFile(path);
  if (!text) return std::nullopt;
  std::istringstream lines(*text);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(key + "=", 0) != 0) continue;
    std::string value = trimWhitespaceAndNewlines(line.substr(key.size() + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    if (!value.empty()) return value;
  }
  return std::nullopt;
}

std::string uuidText(const unsigned char* bytes) {
  char text[37];
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0],
                bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
  return text;
}

std::optional<std::string> machineBasedId(const std::filesystem::path& file) {
  const auto text = readSmallFile(file);
  if (!text) return std::nullopt;
  const std::string machineId = trimWhitespaceAndNewlines(*text);
  if (machineId.size() != 32) return std::nullopt;
  for (char c : machineId) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!HMAC(EVP_sha256(), kIdKey, static_cast<int>(std::strlen(kIdKey)),
            reinterpret_cast<const unsigned char*>(machineId.data()), machineId.size(), digest, &length) ||
      length < 16) {
    return std::nullopt;
  }
  digest[6] = static_cast<unsigned char>((digest[6] & 0x0F) | 0x40);
  digest[8] = static_cast<unsigned char>((digest[8] & 0x3F) | 0x80);
  return uuidText(digest);
}

bool looksLikeUuid(const std::string& text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

// An id generated once and kept in the data folder; a fresh random one when
// the folder cannot be used.
std::string storedId(std::filesystem::path file) {
  try {
    if (file.empty()) file = dataDirectory() / DeviceInfo::kFallbackIdFileName;
    if (auto text = readSmallFile(file)) {
      const auto id = trimWhitespaceAndNewlines(*text);
      if (looksLikeUuid(id)) return id;
    }
    const std::string id = makeUuid();
    writeFileAtomically(file, id + "\n", 0600);
    return id;
  } catch (const std::exception&) {
    return makeUuid();
  }
}

std::string normalizedVersion(const std::string& version) {
  std::vector<long> parts;
  std::istringstream pieces(version);
  for (std::string piece; std::getline(pieces, piece, '.');) {
    if (piece.empty() || piece.size() > 9) return version;
    for (char c : piece) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return version;
    }
    parts.push_back(std::stol(piece));
  }
  if (parts.empty() || parts.size() > 3) return version;
  while (parts.size() < 3) parts.push_back(0);
  return std::to_string(parts[0]) + "." + std::to_string(parts[1]) + "." + std::to_string(parts[2]);
}

}  // namespace

std::string rawValue(DeviceInfo::Platform) { return "Linux"; }

DeviceInfo DeviceInfo::current() { return current(Sources{}); }

DeviceInfo DeviceInfo::current(const Sources& sources) {
  DeviceInfo info;
  if (auto id = machineBasedId(sources.machineIdFile)) {
    info.id = *id;
  } else {
    info.id = storedId(sources.fallbackIdFile);
  }

  if (auto pretty = keyValue(sources.machineInfoFile, "PRETTY_HOSTNAME")) {
    info.name = *pretty;
  } else if (char host[256] = {}; sources.useGethostname && ::gethostname(host, sizeof host - 1) == 0 && *host) {
    info.name = host;
  } else if (auto file = readSmallFile(sources.hostnameFile); file && !upToNul(*file).empty()) {
    info.name = upToNul(*file);
  } else {
    info.name = kFallback;
  }

  info.model = kFallback;
  for (const auto& file : {sources.dmiProductFile, sources.deviceTreeModelFile}) {
    if (auto text = readSmallFile(file)) {
      const auto model = upToNul(*text);
      if (!model.empty()) {
        info.model = model;
        break;
      }
    }
  }

  info.platform = Platform::Linux;
  auto version = keyValue(sources.osReleaseFile, "VERSION_ID");
  if (!version) version = keyValue(sources.osReleaseFallbackFile, "VERSION_ID");
  info.osVersion = version ? normalizedVersion(*version) : "0.0.0";
  return info;
}

void to_json(nlohmann::json& json, const DeviceInfo& device) {
  json = nlohmann::json::object();
  json["id"] = device.id;
  json["name"] = device.name;
  json["model"] = device.model;
  json["platform"] = rawValue(device.platform);
  json["osVersion"] = device.osVersion;
}

void from_json(const nlohmann::json& json, DeviceInfo& device) {
  device.id = json.at("id").get<std::string>();
  device.name = json.at("name").get<std::string>();
  device.model = json.at("model").get<std::string>();
  if (json.at("platform").get<std::string>() != "Linux") {
    throw nlohmann::json::other_error::create(501, "unknown platform", &json);
  }
  device.platform = DeviceInfo::Platform::Linux;
  device.osVersion = json.at("osVersion").get<std::string>();
}

}  // namespace kelvra
