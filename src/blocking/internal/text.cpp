#include "blocking/internal/text.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <vector>

namespace kelvra::internal {
namespace {

struct CodePoint {
  char32_t value;
  std::size_t begin;
  std::size_t end;
};

// Decodes UTF-8; a malformed byte reads as U+FFFD and is kept as it was.
std::vector<CodePoint> decode(std::string_view utf8) {
  std::vector<CodePoint> out;
  const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
  const auto length = static_cast<int32_t>(utf8.size());
  int32_t i = 0;
  while (i < length) {
    const int32_t begin = i;
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    out.push_back({c < 0 ? char32_t{0xFFFD} : static_cast<char32_t>(c),
                   static_cast<std::size_t>(begin), static_cast<std::size_t>(i)});
  }
  return out;
}

}  // namespace

bool isWhiteSpace(char32_t c) {
  return u_isUWhiteSpace(static_cast<UChar32>(c));
}

bool containsWhiteSpace(std::string_view utf8) {
  for (const auto& cp : decode(utf8)) {
    if (isWhiteSpace(cp.value)) return true;
  }
  return false;
}

std::string trimWhiteSpace(std::string_view utf8) {
  const auto points = decode(utf8);
  std::size_t first = 0;
  while (first < points.size() && isWhiteSpace(points[first].value)) ++first;
  std::size_t last = points.size();
  while (last > first && isWhiteSpace(points[last - 1].value)) --last;
  if (first == last) return {};
  return std::string(utf8.substr(points[first].begin, points[last - 1].end - points[first].begin));
}

std::string joinWhiteSpaceRuns(std::string_view utf8) {
  std::string out;
  std::string piece;
  auto flush = [&] {
    if (piece.empty()) return;
    if (!out.empty()) out += ' ';
    out += piece;
    piece.clear();
  };
  for (const auto& cp : decode(utf8)) {
    if (isWhiteSpace(cp.value)) {
      flush();
    } else {
      piece += utf8.substr(cp.begin, cp.end - cp.begin);
    }
  }
  flush();
  return out;
}

std::string lowercased(std::string_view utf8) {
  auto text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  text.toLower(icu::Locale::getRoot());
  std::string out;
  text.toUTF8String(out);
  return out;
}

std::string asciiLowercased(std::string_view text) {
  std::string out(text);
  for (auto& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace kelvra::internal
