#include "export_engine/internal/coding.h"

#include <cctype>
#include <cstdio>
#include <random>

namespace kelvra::ExportKit::internal {
namespace {

using namespace std::chrono;

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

nlohmann::json encodeDate(system_clock::time_point date) { return formatISO8601Instant(date); }

system_clock::time_point decodeDate(const nlohmann::json& json) {
  if (const auto date = parseISO8601Instant(json.get<std::string>())) return *date;
  throw ExportDecodingError("Expected date string to be ISO8601-formatted.");
}

std::optional<system_clock::time_point> decodeOptionalDate(const nlohmann::json& json,
                                                           const char* key) {
  const auto it = json.find(key);
  if (it == json.end() || it->is_null()) return std::nullopt;
  return decodeDate(*it);
}

nlohmann::json encodeFileURL(const std::filesystem::path& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (const unsigned char c : path.string()) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 0xF];
    }
  }
  return url;
}

std::filesystem::path decodeFileURL(const nlohmann::json& json) {
  const auto text = json.get<std::string>();
  std::string_view rest = text;
  constexpr std::string_view kScheme = "file://";
  if (rest.substr(0, kScheme.size()) != kScheme)
    throw ExportDecodingError("Invalid file URL string.");
  rest.remove_prefix(kScheme.size());
  if (rest.substr(0, 9) == "localhost") rest.remove_prefix(9);
  if (rest.empty() || rest.front() != '/') throw ExportDecodingError("Invalid file URL string.");
  std::string path;
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '%') {
      if (i + 2 >= rest.size()) throw ExportDecodingError("Invalid file URL string.");
      const int high = hexValue(rest[i + 1]);
      const int low = hexValue(rest[i + 2]);
      if (high < 0 || low < 0) throw ExportDecodingError("Invalid file URL string.");
      const char byte = static_cast<char>(high * 16 + low);
      if (byte == '\0') throw ExportDecodingError("Invalid file URL string.");
      path += byte;
      i += 2;
    } else {
      path += rest[i];
    }
  }
  return std::filesystem::path(path);
}

std::string makeUUID() {
  static thread_local std::random_device device;
  std::uniform_int_distribution<int> byteDistribution(0, 255);
  unsigned char bytes[16];
  for (auto& b : bytes) b = static_cast<unsigned char>(byteDistribution(device));
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
  char text[37];
  std::snprintf(text, sizeof text,
                "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0],
                bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8],
                bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
  return text;
}

bool isUUID(std::string_view text) {
  if (text.size() != 36) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (text[i] != '-') return false;
    } else if (hexValue(text[i]) < 0) {
      return false;
    }
  }
  return true;
}

std::string decodeUUID(const nlohmann::json& json) {
  auto text = json.get<std::string>();
  if (!isUUID(text))
    throw ExportDecodingError("Attempted to decode UUID from invalid UUID string.");
  for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace kelvra::ExportKit::internal
