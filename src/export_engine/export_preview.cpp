#include "export_engine/export_preview.h"

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <cstdio>
#include <memory>

namespace kelvra::ExportKit {
namespace {

// Byte offsets of user-perceived character boundaries, found lazily.
class GraphemeBoundaries {
 public:
  explicit GraphemeBoundaries(std::string_view text) : m_bytes(text) {
    UErrorCode status = U_ZERO_ERROR;
    m_text = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    m_iterator.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_SUCCESS(status)) m_iterator->setText(m_text, status);
    m_ok = U_SUCCESS(status);
  }
  ~GraphemeBoundaries() { utext_close(m_text); }
  GraphemeBoundaries(const GraphemeBoundaries&) = delete;
  GraphemeBoundaries& operator=(const GraphemeBoundaries&) = delete;

  // Greatest boundary not after offset. ICU pins an offset inside a UTF-8
  // sequence oddly, so offsets are first moved onto a code point start.
  int64_t atOrBefore(int64_t offset) {
    while (offset > 0 && offset < size() && isContinuation(offset)) --offset;
    if (!m_ok || m_iterator->isBoundary(static_cast<int32_t>(offset))) return offset;
    const int32_t previous = m_iterator->preceding(static_cast<int32_t>(offset));
    return previous == icu::BreakIterator::DONE ? 0 : previous;
  }
  // Least boundary not before offset.
  int64_t atOrAfter(int64_t offset, int64_t end) {
    while (offset < size() && isContinuation(offset)) ++offset;
    if (offset >= end) return end;
    if (!m_ok || m_iterator->isBoundary(static_cast<int32_t>(offset))) return offset;
    const int32_t next = m_iterator->following(static_cast<int32_t>(offset));
    return next == icu::BreakIterator::DONE ? end : next;
  }

 private:
  int64_t size() const { return static_cast<int64_t>(m_bytes.size()); }
  bool isContinuation(int64_t offset) const {
    return (static_cast<unsigned char>(m_bytes[static_cast<size_t>(offset)]) & 0xC0) == 0x80;
  }

  std::string_view m_bytes;
  UText* m_text = nullptr;
  std::unique_ptr<icu::BreakIterator> m_iterator;
  bool m_ok = false;
};

}  // namespace

ExportPreviewDisplayContent::ExportPreviewDisplayContent(std::string_view content,
                                                         std::int64_t byteLimit,
                                                         std::int64_t headBudget,
                                                         std::int64_t tailBudget) {
  if (content.empty()) {
    text = "(empty file)";
    return;
  }
  const auto n = static_cast<std::int64_t>(content.size());
  originalByteCount = n;
  if (n <= byteLimit) {
    text = std::string(content);
    return;
  }
  const std::int64_t limit = std::max<std::int64_t>(1, byteLimit);
  const std::int64_t h = std::clamp<std::int64_t>(headBudget, 0, limit);
  const std::int64_t t =
      std::min(std::max<std::int64_t>(0, limit - h), std::max<std::int64_t>(0, tailBudget));

  GraphemeBoundaries boundaries(content);
  const std::int64_t headEnd = boundaries.atOrBefore(std::min(h, n));
  std::int64_t tailStart = boundaries.atOrAfter(n - std::min(t, n), n);
  tailStart = std::max(tailStart, headEnd);
  const std::int64_t omitted = std::max<std::int64_t>(0, n - (headEnd + (n - tailStart)));
  omittedByteCount = omitted;
  text = std::string(content.substr(0, static_cast<size_t>(headEnd))) +
         "\n\n\u2026 Preview truncated: " + formatByteCount(omitted) +
         " omitted from the middle of this " + formatByteCount(n) + " file. \u2026\n\n" +
         std::string(content.substr(static_cast<size_t>(tailStart)));
}

std::string ExportPreviewDisplayContent::formatByteCount(std::int64_t byteCount) {
  if (byteCount < 1024) return std::to_string(byteCount) + " B";
  // Locale-independent formatting with a point: the C locale is never changed here.
  char buffer[64];
  const double kilobytes = static_cast<double>(byteCount) / 1024.0;
  if (kilobytes < 1024.0) {
    std::snprintf(buffer, sizeof buffer, "%.1f KB", kilobytes);
  } else {
    std::snprintf(buffer, sizeof buffer, "%.1f MB", kilobytes / 1024.0);
  }
  std::string text = buffer;
  for (auto& c : text) {
    if (c == ',') c = '.';
  }
  return text;
}

std::string byteCountLabel(const PlannedExportFile& file) {
  return ExportPreviewDisplayContent::formatByteCount(file.byteCount());
}

ExportPreviewDisplayContent previewContent(const PlannedExportFile& file, std::int64_t byteLimit,
                                           std::int64_t headBudget, std::int64_t tailBudget) {
  return ExportPreviewDisplayContent(file.content, byteLimit, headBudget, tailBudget);
}

}  // namespace kelvra::ExportKit
