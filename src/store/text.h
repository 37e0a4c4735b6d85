#pragma once

#include <string>
#include <string_view>

namespace kelvra {

// Trims Unicode white space and line breaks from both ends of UTF-8 text.
std::string trimWhitespaceAndNewlines(std::string_view text);

// Expands a leading "~" or "~user" to the home folder, as a shell would.
std::string expandTilde(const std::string& path);

// Localized case-insensitive ordering (ICU collation at secondary strength
// for the default locale): negative, zero or positive.
int localizedCaseInsensitiveCompare(const std::string& a, const std::string& b);

}  // namespace kelvra
