#pragma once

// Helpers for stored enums and optional JSON members, shared by the
// libraries that encode their own models.

#include <array>
#include <chrono>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace kelvra {

// An enum's stored raw values, one row per case.
template <typename E, size_t N>
using RawValueTable = std::array<std::pair<E, std::string_view>, N>;

template <typename E, size_t N>
std::string_view rawValueOf(const RawValueTable<E, N>& table, E value) {
  for (const auto& [candidate, raw] : table) {
    if (candidate == value) return raw;
  }
  return {};
}

template <typename E, size_t N>
std::optional<E> valueOfRaw(const RawValueTable<E, N>& table, std::string_view raw) {
  for (const auto& [candidate, text] : table) {
    if (text == raw) return candidate;
  }
  return std::nullopt;
}

// An absent optional writes no member.
template <typename T>
void putOptional(nlohmann::json& json, const char* key, const std::optional<T>& value) {
  if (value) json[key] = *value;
}

// A missing or null member reads as absent.
template <typename T>
void getOptional(const nlohmann::json& json, const char* key, std::optional<T>& value) {
  const auto it = json.find(key);
  if (it == json.end() || it->is_null()) {
    value.reset();
  } else {
    value = it->template get<T>();
  }
}

// Instants as ISO 8601 UTC text with the fraction the value has
// ("2024-03-07T10:00:00Z", "2024-03-07T10:00:00.5Z").
std::string formatISO8601Instant(std::chrono::system_clock::time_point instant);
// Absent unless the text has exactly that form.
std::optional<std::chrono::system_clock::time_point> parseISO8601Instant(std::string_view text);

// Whether arrays and objects in JSON text nest deeper than `limit`, counted
// outside strings without parsing: a bound checked before a parser builds
// a value that recursive code would later walk.
bool jsonNestsDeeperThan(std::string_view text, std::size_t limit);

}  // namespace kelvra
