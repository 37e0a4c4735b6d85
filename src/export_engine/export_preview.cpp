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

namespace {

// Bytes kept beyond the head and before the tail so the character boundary
// nearest each cut is found as in the whole text.
constexpr std::int64_t kBoundaryContext = 4096;

// `head` is a prefix of the n-byte text (all of it when n is within the
// limit), `tail` a suffix of it; both hold at least the budgets plus the
// boundary context, or the whole text.
ExportPreviewDisplayContent displayContent(std::string_view head, std::string_view tail, std::int64_t n,
                                           std::int64_t byteLimit, std::int64_t headBudget,
                                           std::int64_t tailBudget) {
  ExportPreviewDisplayContent display;
  if (n == 0) {
    display.text = "(empty file)";
    return display;
  }
  display.originalByteCount = n;
  if (n <= byteLimit) {
    display.text = std::string(head.substr(0, static_cast<size_t>(n)));
    return display;
  }
  const std::int64_t limit = std::max<std::int64_t>(1, byteLimit);
  const std::int64_t h = std::clamp<std::int64_t>(headBudget, 0, limit);
  const std::int64_t t =
      std::min(std::max<std::int64_t>(0, limit - h), std::max<std::int64_t>(0, tailBudget));

  GraphemeBoundaries headBoundaries(head);
  const std::int64_t headEnd = headBoundaries.atOrBefore(std::min(h, n));
  // Offsets in `tail` are shifted by the bytes before it.
  const std::int64_t shift = n - static_cast<std::int64_t>(tail.size());
  GraphemeBoundaries tailBoundaries(tail);
  std::int64_t tailStart =
      shift + tailBoundaries.atOrAfter(n - std::min(t, n) - shift, static_cast<std::int64_t>(tail.size()));
  tailStart = std::max(tailStart, headEnd);
  const std::int64_t omitted = std::max<std::int64_t>(0, n - (headEnd + (n - tailStart)));
  display.omittedByteCount = omitted;
  display.text = std::string(head.substr(0, static_cast<size_t>(headEnd))) +
                 "\n\n\u2026 Preview truncated: " + ExportPreviewDisplayContent::formatByteCount(omitted) +
                 " omitted from the middle of this " + ExportPreviewDisplayContent::formatByteCount(n) +
                 " file. \u2026\n\n" + std::string(tail.substr(static_cast<size_t>(tailStart - shift)));
  return display;
}

}  // namespace

ExportPreviewDisplayContent::ExportPreviewDisplayContent(std::string_view content,
                                                         std::int64_t byteLimit,
                                                         std::int64_t headBudget,
                                                         std::int64_t tailBudget) {
  *this = displayContent(content, content, static_cast<std::int64_t>(content.size()), byteLimit, headBudget,
                         tailBudget);
}

ExportPreviewDisplaySink::ExportPreviewDisplaySink(std::int64_t byteLimit, std::int64_t headBudget,
                                                   std::int64_t tailBudget)
    : m_byteLimit(byteLimit), m_headBudget(headBudget), m_tailBudget(tailBudget) {
  const std::int64_t limit = std::max<std::int64_t>(1, byteLimit);
  const std::int64_t h = std::clamp<std::int64_t>(headBudget, 0, limit);
  const std::int64_t t = std::min(std::max<std::int64_t>(0, limit - h), std::max<std::int64_t>(0, tailBudget));
  m_headCapacity = static_cast<size_t>(std::max(limit, h + kBoundaryContext));
  m_tailCapacity = static_cast<size_t>(t + kBoundaryContext);
}

void ExportPreviewDisplaySink::write(std::string_view text) {
  m_byteCount += static_cast<std::int64_t>(text.size());
  if (m_head.size() < m_headCapacity) m_head.append(text.substr(0, m_headCapacity - m_head.size()));
  if (text.size() >= m_tailCapacity) {
    m_tail.assign(text.substr(text.size() - m_tailCapacity));
    return;
  }
  m_tail.append(text);
  if (m_tail.size() > 2 * m_tailCapacity) m_tail.erase(0, m_tail.size() - m_tailCapacity);
}

ExportPreviewDisplayContent ExportPreviewDisplaySink::finish() const {
  std::string_view tail = m_tail;
  if (tail.size() > m_tailCapacity) tail.remove_prefix(tail.size() - m_tailCapacity);
  return displayContent(m_head, tail, m_byteCount, m_byteLimit, m_headBudget, m_tailBudget);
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
