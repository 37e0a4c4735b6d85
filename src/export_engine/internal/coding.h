#pragma once

#include <array>
#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "base/json_coding.h"
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

// Coding helpers: optional keys are left out when absent, enumerations are
// their raw value text, and anything else that does not fit fails decoding.
namespace kelvra::ExportKit {

// Raised when a stored form is well-formed JSON but not a valid value
// (an unknown enumeration raw value, a role with the wrong keys, a bad UUID).
class ExportDecodingError : public std::runtime_error {
 public:
  explicit ExportDecodingError(const std::string& message) : std::runtime_error(message) {}
};

namespace internal {

using ::kelvra::getOptional;
using ::kelvra::putOptional;
using ::kelvra::RawValueTable;
using ::kelvra::rawValueOf;
using ::kelvra::valueOfRaw;

template <typename E, size_t N>
E decodeRawValue(const RawValueTable<E, N>& table, const nlohmann::json& json,
                 const char* typeName) {
  const auto text = json.get<std::string>();
  if (auto value = valueOfRaw(table, text)) return *value;
  throw ExportDecodingError(std::string("Cannot initialize ") + typeName +
                            " from invalid raw value '" + text + "'");
}

// Instants are written as ISO 8601 UTC text with the fraction the value has
// ("2024-03-07T10:00:00Z", "2024-03-07T10:00:00.5Z").
nlohmann::json encodeDate(std::chrono::system_clock::time_point date);
std::chrono::system_clock::time_point decodeDate(const nlohmann::json& json);
std::optional<std::chrono::system_clock::time_point> decodeOptionalDate(const nlohmann::json& json,
                                                                        const char* key);

// File addresses are written as "file://" URLs with percent-escaped bytes.
nlohmann::json encodeFileURL(const std::filesystem::path& path);
std::filesystem::path decodeFileURL(const nlohmann::json& json);

std::string makeUUID();  // random, version 4, canonical upper-case text
bool isUUID(std::string_view text);
std::string decodeUUID(const nlohmann::json& json);

}  // namespace internal
}  // namespace kelvra::ExportKit

#define KELVRA_EXPORT_RAW_ENUM_CODING(Type, table)                             \
  inline std::string_view rawValue(Type value) {                               \
    return ::kelvra::ExportKit::internal::rawValueOf(table, value);            \
  }                                                                            \
  inline void to_json(nlohmann::json& json, Type value) {                      \
    json = std::string(rawValue(value));                                       \
  }                                                                            \
  inline void from_json(const nlohmann::json& json, Type& value) {             \
    value = ::kelvra::ExportKit::internal::decodeRawValue(table, json, #Type); \
  }
