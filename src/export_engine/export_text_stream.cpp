#include "export_engine/export_text_stream.h"

#include <cstring>

namespace kelvra::ExportKit {

std::size_t StringExportTextSource::read(std::int64_t offset, char* buffer, std::size_t length) const {
  if (offset < 0 || offset >= size()) return 0;
  const auto n = std::min(length, m_text.size() - static_cast<std::size_t>(offset));
  std::memcpy(buffer, m_text.data() + offset, n);
  return n;
}

void copyRange(const ExportTextSource& source, std::int64_t from, std::int64_t to, ExportTextSink& sink) {
  forEachChunk(source, [&](std::string_view piece) { sink.write(piece); }, from, to);
}

}  // namespace kelvra::ExportKit
