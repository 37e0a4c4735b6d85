#include "store/text.h"

#include <pwd.h>
#include <unicode/coll.h>
#include <unicode/unistr.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <memory>
#include <mutex>

#include "base/paths.h"

namespace kelvra {

std::string trimWhitespaceAndNewlines(std::string_view text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t length = static_cast<int32_t>(text.size());
  int32_t begin = 0;
  while (begin < length) {
    int32_t next = begin;
    UChar32 c;
    U8_NEXT(bytes, next, length, c);
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    begin = next;
  }
  int32_t end = length;
  while (end > begin) {
    int32_t previous = end;
    UChar32 c;
    U8_PREV(bytes, 0, previous, c);
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    end = previous;
  }
  return std::string(text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin)));
}

std::string expandTilde(const std::string& path) {
  if (path.empty() || path[0] != '~') return path;
  const auto slash = path.find('/');
  const std::string user = path.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
  std::string home;
  if (user.empty()) {
    home = homeDirectory().string();
  } else if (const passwd* entry = ::getpwnam(user.c_str()); entry && entry->pw_dir) {
    home = entry->pw_dir;
  } else {
    return path;
  }
  return slash == std::string::npos ? home : home + path.substr(slash);
}

int localizedCaseInsensitiveCompare(const std::string& a, const std::string& b) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale::getDefault(), status));
  if (U_FAILURE(status) || !collator) return a.compare(b);
  // Fold case first: some locales (en_US_POSIX) order letters by case at
  // the primary level, where strength alone would not ignore it.
  collator->setStrength(icu::Collator::SECONDARY);
  const auto foldedA = icu::UnicodeString::fromUTF8(a).foldCase();
  const auto foldedB = icu::UnicodeString::fromUTF8(b).foldCase();
  const auto result = collator->compare(foldedA, foldedB, status);
  if (U_FAILURE(status)) return a.compare(b);
  return static_cast<int>(result);
}

}  // namespace kelvra
