#include "export_automation/automation_support.h"

#include <cstdio>
#include <random>

namespace kelvra::ExportAutomationKit {
namespace {

using namespace std::chrono;

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string format(const std::array<std::uint8_t, 16>& b, const char* pattern) {
  char text[37];
  std::snprintf(text, sizeof text, pattern, b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8],
                b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return text;
}

[[noreturn]] void badDate() {
  throw AutomationDecodingError("Expected date string to be ISO8601-formatted.");
}

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

AutomationUUID AutomationUUID::random() {
  static thread_local std::random_device device;
  std::uniform_int_distribution<int> byte(0, 255);
  std::array<std::uint8_t, 16> bytes{};
  for (auto& b : bytes) b = static_cast<std::uint8_t>(byte(device));
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
  return AutomationUUID(bytes);
}

std::optional<AutomationUUID> AutomationUUID::parse(std::string_view text) {
  if (text.size() != 36) return std::nullopt;
  std::array<std::uint8_t, 16> bytes{};
  size_t byte = 0;
  for (size_t i = 0; i < 36;) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (text[i] != '-') return std::nullopt;
      ++i;
      continue;
    }
    const int high = hexValue(text[i]);
    const int low = hexValue(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes[byte++] = static_cast<std::uint8_t>(high * 16 + low);
    i += 2;
  }
  return AutomationUUID(bytes);
}

std::string AutomationUUID::uppercaseString() const {
  return format(m_bytes, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X");
}

std::string AutomationUUID::lowercaseString() const {
  return format(m_bytes, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x");
}

void to_json(nlohmann::json& json, const AutomationUUID& value) {
  json = value.uppercaseString();
}

void from_json(const nlohmann::json& json, AutomationUUID& value) {
  const auto parsed = AutomationUUID::parse(json.get<std::string>());
  if (!parsed) throw AutomationDecodingError("Attempted to decode UUID from invalid UUID string.");
  value = *parsed;
}

namespace internal {

nlohmann::json encodeDate(AutomationDate date) { return formatISO8601Instant(date); }

AutomationDate decodeDate(const nlohmann::json& json) {
  if (const auto date = parseISO8601Instant(json.get<std::string>())) return *date;
  badDate();
}

std::optional<AutomationDate> decodeOptionalDate(const nlohmann::json& json, const char* key) {
  const auto it = json.find(key);
  if (it == json.end() || it->is_null()) return std::nullopt;
  return decodeDate(*it);
}

std::string base64Encode(std::string_view bytes) {
  std::string out;
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                       (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += kBase64[(v >> 18) & 63];
    out += kBase64[(v >> 12) & 63];
    out += kBase64[(v >> 6) & 63];
    out += kBase64[v & 63];
  }
  if (i < bytes.size()) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kBase64[(v >> 18) & 63];
    out += kBase64[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kBase64[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string base64Decode(std::string_view text) {
  if (text.size() % 4 != 0)
    throw AutomationDecodingError("The data couldn't be read because it isn't valid base64.");
  std::string out;
  for (size_t i = 0; i < text.size(); i += 4) {
    unsigned v = 0;
    int padding = 0;
    for (size_t j = 0; j < 4; ++j) {
      const char c = text[i + j];
      int value = -1;
      if (c == '=' && i + 4 == text.size() && j >= 2) {
        ++padding;
        value = 0;
      } else if (padding == 0) {
        const char* found = std::char_traits<char>::find(kBase64, 64, c);
        if (found != nullptr) value = static_cast<int>(found - kBase64);
      }
      if (value < 0)
        throw AutomationDecodingError("The data couldn't be read because it isn't valid base64.");
      v = (v << 6) | static_cast<unsigned>(value);
    }
    out += static_cast<char>((v >> 16) & 0xFF);
    if (padding < 2) out += static_cast<char>((v >> 8) & 0xFF);
    if (padding < 1) out += static_cast<char>(v & 0xFF);
  }
  return out;
}

}  // namespace internal
}  // namespace kelvra::ExportAutomationKit
