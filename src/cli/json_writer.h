#pragma once

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace kelvra::cli {

using Json = nlohmann::json;

// Thrown for a value JSON cannot carry (a non-finite number).
class JsonSerializationError : public std::runtime_error {
 public:
  JsonSerializationError() : std::runtime_error("Failed to serialize result") {}
};

// The one writer of every answer: pretty-printed, keys sorted (the map's
// order), "/" escaped, non-ASCII as UTF-8, integral doubles as integers.
std::string writeJson(const Json& value);

// Replaces invalid UTF-8 sequences with U+FFFD so every text can be written.
std::string sanitizeUtf8(std::string_view bytes);

}  // namespace kelvra::cli
