#include "export/export_row_source.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "export/export_format.h"
#include "export_engine/export_file_system.h"

namespace kelvra {

namespace {

constexpr size_t kBufferSize = 1 << 20;

void appendVarint(std::string& out, std::uint64_t value) {
  while (value >= 0x80) {
    out += static_cast<char>((value & 0x7F) | 0x80);
    value >>= 7;
  }
  out += static_cast<char>(value);
}

// False when the varint runs past the end of the bytes.
bool readVarint(std::string_view bytes, size_t& position, std::uint64_t& value) {
  value = 0;
  for (int shift = 0; position < bytes.size() && shift < 64; shift += 7) {
    const auto byte = static_cast<unsigned char>(bytes[position++]);
    value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) return true;
  }
  return false;
}

// An unlinked file in the temporary folder: it disappears with its
// descriptor, even when the process dies.
int openSpoolFile() {
  const char* tmp = std::getenv("TMPDIR");
  const std::string folder = tmp && *tmp ? tmp : "/tmp";
  int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  std::string pattern = folder + "/kelvra-export-rows-XXXXXX";
  fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd >= 0) ::unlink(pattern.c_str());
  return fd;
}

bool writeAll(int fd, const std::string& bytes) {
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    written += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

SpooledRowSource::~SpooledRowSource() {
  if (m_spool >= 0) ExportKit::closeInBackground(m_spool);
}

void SpooledRowSource::forEachRow(const ExportRowVisitor& visit) const {
  const std::lock_guard lock(m_mutex);
  if (m_spool >= 0) {
    replay(visit);
  } else {
    produce(visit);
  }
}

void SpooledRowSource::produce(const ExportRowVisitor& visit) const {
  // Without a spool file (no space, no temporary folder) the rows are still
  // written; a later pass then queries again.
  int spool = openSpoolFile();
  std::string buffer;
  std::int64_t bytes = 0;
  auto dropSpool = [&] {
    if (spool >= 0) ExportKit::closeInBackground(spool);
    spool = -1;
  };
  try {
    m_producer([&](const ExportRow& cells) {
      if (spool >= 0) {
        appendVarint(buffer, cells.size());
        for (const auto& cell : cells) {
          appendVarint(buffer, cell.size());
          buffer += cell;
        }
        if (buffer.size() >= kBufferSize) {
          if (writeAll(spool, buffer)) {
            bytes += static_cast<std::int64_t>(buffer.size());
          } else {
            dropSpool();
          }
          buffer.clear();
        }
      }
      visit(cells);
    });
    if (spool >= 0 && !writeAll(spool, buffer)) dropSpool();
  } catch (...) {
    dropSpool();
    throw;
  }
  if (spool < 0) return;
  m_spool = spool;
  m_spoolBytes = bytes + static_cast<std::int64_t>(buffer.size());
}

void SpooledRowSource::replay(const ExportRowVisitor& visit) const {
  std::string buffer(kBufferSize, '\0');
  size_t filled = 0;
  size_t position = 0;
  std::int64_t offset = 0;
  ExportRow cells;
  auto refill = [&]() {
    // Keeps the unread bytes, makes room, reads more; false at the end.
    buffer.erase(0, position);
    filled -= position;
    position = 0;
    if (buffer.size() < filled + kBufferSize / 2) buffer.resize(std::max(buffer.size() * 2, filled + kBufferSize));
    if (offset >= m_spoolBytes) return false;
    while (true) {
      const ssize_t n = ::pread(m_spool, buffer.data() + filled, buffer.size() - filled, offset);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) throw std::runtime_error(std::string("Could not read the export's row spool: ") + std::strerror(n < 0 ? errno : EIO));
      filled += static_cast<size_t>(n);
      offset += n;
      return true;
    }
  };
  while (true) {
    // Parses one whole row, or learns that more bytes are needed.
    const std::string_view bytes(buffer.data(), filled);
    size_t cursor = position;
    std::uint64_t count = 0;
    bool whole = readVarint(bytes, cursor, count);
    if (whole) {
      if (cells.size() != count) cells.resize(count);
      for (std::uint64_t i = 0; whole && i < count; ++i) {
        std::uint64_t length = 0;
        whole = readVarint(bytes, cursor, length) && cursor + length <= bytes.size();
        if (whole) {
          cells[i].assign(bytes.data() + cursor, length);
          cursor += length;
        }
      }
    }
    if (!whole) {
      if (!refill()) {
        if (position != filled) throw std::runtime_error("The export's row spool ends inside a row.");
        return;
      }
      continue;
    }
    position = cursor;
    visit(cells);
  }
}

void ExportRowTicker::check() {
  if (m_observer->isCancelled && m_observer->isCancelled()) throw ExportCancelledError();
  if (m_rows - m_reported >= kProgressRows) {
    m_reported = m_rows;
    if (m_observer->rowsWritten) m_observer->rowsWritten(m_rows);
  }
}

}  // namespace kelvra
