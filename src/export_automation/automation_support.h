#pragma once

#include <array>
#include <chrono>
#include <compare>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>

#include "base/json_coding.h"
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

// Small shared values of the automation library: moments, UUIDs, the JSON
// coding conventions (ISO 8601 UTC moments, base64 bytes, raw-value enums).
namespace kelvra::ExportAutomationKit {

using AutomationDate = std::chrono::system_clock::time_point;
// The clock of planners and builders; tests pass a fixed one.
using AutomationClock = std::function<AutomationDate()>;

// Raised when a stored form is JSON but not a valid value.
class AutomationDecodingError : public std::runtime_error {
 public:
  explicit AutomationDecodingError(const std::string& message) : std::runtime_error(message) {}
};

class AutomationUUID {
 public:
  AutomationUUID() = default;  // the nil UUID
  explicit AutomationUUID(const std::array<std::uint8_t, 16>& bytes) : m_bytes(bytes) {}

  static AutomationUUID random();
  // Accepts upper, lower or mixed case hexadecimal with four hyphens.
  static std::optional<AutomationUUID> parse(std::string_view text);

  std::string uppercaseString() const;  // the standard text form
  std::string lowercaseString() const;

  auto operator<=>(const AutomationUUID&) const = default;

 private:
  std::array<std::uint8_t, 16> m_bytes{};
};
void to_json(nlohmann::json& json, const AutomationUUID& value);
void from_json(const nlohmann::json& json, AutomationUUID& value);

namespace internal {

using ::kelvra::getOptional;
using ::kelvra::putOptional;
using ::kelvra::RawValueTable;
using ::kelvra::rawValueOf;
using ::kelvra::valueOfRaw;

nlohmann::json encodeDate(AutomationDate date);
AutomationDate decodeDate(const nlohmann::json& json);

std::string base64Encode(std::string_view bytes);
std::string base64Decode(std::string_view text);  // throws AutomationDecodingError

template <typename E, size_t N>
E decodeRawValue(const RawValueTable<E, N>& table, const nlohmann::json& json,
                 const char* typeName) {
  const auto text = json.get<std::string>();
  if (auto value = valueOfRaw(table, text)) return *value;
  throw AutomationDecodingError(std::string("Cannot initialize ") + typeName +
                                " from invalid raw value '" + text + "'");
}

std::optional<AutomationDate> decodeOptionalDate(const nlohmann::json& json, const char* key);

}  // namespace internal
}  // namespace kelvra::ExportAutomationKit

// rawValue(), fromRawValue<Type>() and JSON coding for a raw-value enumeration.
#define KELVRA_AUTOMATION_RAW_ENUM(Type, table)                                          \
  inline std::string_view rawValue(Type value) {                                         \
    return ::kelvra::ExportAutomationKit::internal::rawValueOf(table, value);            \
  }                                                                                      \
  inline std::optional<Type> Type##FromRawValue(std::string_view raw) {                  \
    return ::kelvra::ExportAutomationKit::internal::valueOfRaw(table, raw);              \
  }                                                                                      \
  inline void to_json(nlohmann::json& json, Type value) {                                \
    json = std::string(rawValue(value));                                                 \
  }                                                                                      \
  inline void from_json(const nlohmann::json& json, Type& value) {                       \
    value = ::kelvra::ExportAutomationKit::internal::decodeRawValue(table, json, #Type); \
  }
