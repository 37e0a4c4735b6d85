#pragma once

// Streamed file text: renderers write a file's text piece by piece into a
// sink (a staged file, a preview, a string), and merge strategies read texts
// back from sources without holding them whole.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace kelvra::ExportKit {

class ExportTextSink {
 public:
  virtual ~ExportTextSink() = default;
  // Appends text; may throw (a failed disk write, a cancelled run).
  virtual void write(std::string_view text) = 0;
};

class StringExportTextSink final : public ExportTextSink {
 public:
  void write(std::string_view text) override { m_text.append(text); }
  std::string& text() { return m_text; }

 private:
  std::string m_text;
};

// Text that can be read again from any offset.
class ExportTextSource {
 public:
  virtual ~ExportTextSource() = default;
  virtual std::int64_t size() const = 0;
  // Copies up to `length` bytes from `offset` into `buffer`; returns how many
  // (0 only at the end). Throws on a read error.
  virtual std::size_t read(std::int64_t offset, char* buffer, std::size_t length) const = 0;
};

class StringExportTextSource final : public ExportTextSource {
 public:
  explicit StringExportTextSource(std::string_view text) : m_text(text) {}
  std::int64_t size() const override { return static_cast<std::int64_t>(m_text.size()); }
  std::size_t read(std::int64_t offset, char* buffer, std::size_t length) const override;

 private:
  std::string_view m_text;
};

// Reads a source front to back in pieces of at most `chunk` bytes.
template <typename Visit>
void forEachChunk(const ExportTextSource& source, Visit&& visit, std::int64_t from = 0,
                  std::int64_t to = -1, std::size_t chunk = 1 << 16) {
  std::string buffer(chunk, '\0');
  const std::int64_t end = to < 0 ? source.size() : to;
  for (std::int64_t offset = from; offset < end;) {
    const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(end - offset, static_cast<std::int64_t>(chunk)));
    const std::size_t n = source.read(offset, buffer.data(), wanted);
    if (n == 0) break;
    visit(std::string_view(buffer.data(), n));
    offset += static_cast<std::int64_t>(n);
  }
}

// Copies the bytes [from, to) of a source into a sink.
void copyRange(const ExportTextSource& source, std::int64_t from, std::int64_t to, ExportTextSink& sink);

}  // namespace kelvra::ExportKit
