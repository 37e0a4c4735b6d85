#pragma once

#include <string>
#include <string_view>
#include <vector>

// UTF-8 helpers shared by the export engine. Invalid byte sequences are
// treated as opaque characters that are never white space.
namespace kelvra::ExportKit::internal {

// White space and line breaks (the Unicode White_Space property).
std::string_view trimWhitespaceAndNewlines(std::string_view text);
// Spaces and tabs but no line breaks (space separators plus TAB).
std::string_view trimWhitespace(std::string_view text);
bool isBlank(std::string_view text);  // only white space (no line breaks)

// Trim white space and line breaks, cut at "/", drop empty pieces.
std::vector<std::string> baseSplitPath(std::string_view path);

std::string join(const std::vector<std::string>& parts, std::string_view separator);
std::vector<std::string> splitLines(std::string_view text);  // at every "\n"

bool isValidUTF8(std::string_view text);

// UTF-8 checked piece by piece; a sequence may be cut between two pieces.
class UTF8Validator {
 public:
  bool feed(std::string_view piece);  // false once anything was invalid
  bool finish() const { return m_valid && m_pending.empty(); }

 private:
  std::string m_pending;  // the start of a sequence cut at the end of a piece
  bool m_valid = true;
};
// Canonical composition, so canonically equivalent texts compare equal.
std::string nfc(std::string_view text);
std::string toLowerUnicode(std::string_view text);

}  // namespace kelvra::ExportKit::internal
