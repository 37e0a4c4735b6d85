#pragma once

#include <string>
#include <string_view>

// Unicode text helpers of the blocking core (ICU underneath).
namespace kelvra::internal {

// White space and line breaks as Unicode defines them (White_Space).
bool isWhiteSpace(char32_t c);
bool containsWhiteSpace(std::string_view utf8);
std::string trimWhiteSpace(std::string_view utf8);
// Pieces between white space, empty ones dropped, joined with one blank.
std::string joinWhiteSpaceRuns(std::string_view utf8);
// Locale-independent full lower-casing.
std::string lowercased(std::string_view utf8);
std::string asciiLowercased(std::string_view text);

}  // namespace kelvra::internal
