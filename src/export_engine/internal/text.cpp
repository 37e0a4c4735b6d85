#include "export_engine/internal/text.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace kelvra::ExportKit::internal {
namespace {

template <typename Predicate>
std::string_view trimBy(std::string_view text, Predicate isTrimmed) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t length = static_cast<int32_t>(text.size());
  int32_t start = 0;
  while (start < length) {
    int32_t next = start;
    UChar32 c = 0;
    U8_NEXT(bytes, next, length, c);
    if (c < 0 || !isTrimmed(c)) break;
    start = next;
  }
  int32_t end = length;
  while (end > start) {
    int32_t previous = end;
    UChar32 c = 0;
    U8_PREV(bytes, start, previous, c);
    if (c < 0 || !isTrimmed(c)) break;
    end = previous;
  }
  return text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
}

bool isWhiteSpaceOrNewline(UChar32 c) {
  return u_hasBinaryProperty(c, UCHAR_WHITE_SPACE);
}
bool isWhiteSpaceOnly(UChar32 c) {
  return c == '\t' || u_charType(c) == U_SPACE_SEPARATOR;
}

}  // namespace

std::string_view trimWhitespaceAndNewlines(std::string_view text) {
  return trimBy(text, isWhiteSpaceOrNewline);
}

std::string_view trimWhitespace(std::string_view text) {
  return trimBy(text, isWhiteSpaceOnly);
}

bool isBlank(std::string_view text) {
  return trimWhitespace(text).empty();
}

std::vector<std::string> baseSplitPath(std::string_view path) {
  std::vector<std::string> pieces;
  std::string_view rest = trimWhitespaceAndNewlines(path);
  while (!rest.empty()) {
    const size_t slash = rest.find('/');
    std::string_view piece = rest.substr(0, slash);
    if (!piece.empty()) pieces.emplace_back(piece);
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return pieces;
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string result;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) result += separator;
    result += parts[i];
  }
  return result;
}

std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    const size_t feed = text.find('\n', start);
    if (feed == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      return lines;
    }
    lines.emplace_back(text.substr(start, feed - start));
    start = feed + 1;
  }
}

bool isValidUTF8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t length = static_cast<int32_t>(text.size());
  int32_t i = 0;
  while (i < length) {
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) return false;
  }
  return true;
}

namespace {
// Bytes of the sequence a lead byte opens; 1 for ASCII and for bytes that
// open none (those fail validation on their own).
size_t sequenceLength(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}
}  // namespace

bool UTF8Validator::feed(std::string_view piece) {
  if (!m_valid) return false;
  if (!m_pending.empty()) {
    const size_t need = sequenceLength(static_cast<unsigned char>(m_pending.front()));
    while (m_pending.size() < need && !piece.empty()) {
      m_pending += piece.front();
      piece.remove_prefix(1);
    }
    if (m_pending.size() < need) return true;
    m_valid = isValidUTF8(m_pending);
    m_pending.clear();
    if (!m_valid) return false;
  }
  size_t cut = piece.size();
  for (size_t back = 1; back <= 3 && back <= piece.size(); ++back) {
    const auto c = static_cast<unsigned char>(piece[piece.size() - back]);
    if ((c & 0xC0) == 0x80) continue;
    if (sequenceLength(c) > back) cut = piece.size() - back;
    break;
  }
  m_valid = isValidUTF8(piece.substr(0, cut));
  m_pending.assign(piece.substr(cut));
  return m_valid;
}

std::string nfc(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status)) return std::string(text);
  const auto source = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  if (normalizer->isNormalized(source, status) && U_SUCCESS(status)) return std::string(text);
  status = U_ZERO_ERROR;
  const icu::UnicodeString normalized = normalizer->normalize(source, status);
  if (U_FAILURE(status)) return std::string(text);
  std::string out;
  normalized.toUTF8String(out);
  return out;
}

std::string toLowerUnicode(std::string_view text) {
  auto value = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  value.toLower(icu::Locale::getRoot());
  std::string out;
  value.toUTF8String(out);
  return out;
}

}  // namespace kelvra::ExportKit::internal
