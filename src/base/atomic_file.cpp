#include "base/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "base/file_error.h"

namespace kelvra {

AtomicFileWriter::AtomicFileWriter(std::filesystem::path path, mode_t mode)
    : m_path(std::move(path)), m_folder(m_path.has_parent_path() ? m_path.parent_path() : ".") {
  m_temp = (m_folder / ("." + m_path.filename().string() + ".XXXXXX")).string();
  // mkostemp creates 0600; widen or narrow to the final mode before writing.
  m_fd = ::mkostemp(m_temp.data(), O_CLOEXEC);
  if (m_fd < 0) throw FileError("create temporary file for", m_path, errno);
  if (::fchmod(m_fd, mode) != 0) fail("set permissions of");
}

AtomicFileWriter::~AtomicFileWriter() {
  if (m_fd < 0) return;
  ::close(m_fd);
  ::unlink(m_temp.c_str());
}

void AtomicFileWriter::fail(const char* what) {
  const int saved = errno;
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  ::unlink(m_temp.c_str());
  throw FileError(what, m_path, saved);
}

void AtomicFileWriter::write(std::string_view piece) {
  if (m_fd < 0) throw FileError("write", m_path, EBADF);
  const char* data = piece.data();
  size_t left = piece.size();
  while (left > 0) {
    const ssize_t written = ::write(m_fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      fail("write");
    }
    data += written;
    left -= static_cast<size_t>(written);
  }
}

void AtomicFileWriter::commit() {
  if (m_fd < 0) throw FileError("write", m_path, EBADF);
  if (::fsync(m_fd) != 0) fail("sync");
  const int fd = m_fd;
  m_fd = -1;
  if (::close(fd) != 0) {
    const int saved = errno;
    ::unlink(m_temp.c_str());
    throw FileError("close", m_path, saved);
  }
  if (::rename(m_temp.c_str(), m_path.c_str()) != 0) {
    const int saved = errno;
    ::unlink(m_temp.c_str());
    throw FileError("replace", m_path, saved);
  }
  const int dirFd = ::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
}

namespace {

// The <name> of ".<name>.XXXXXX", mkostemp's six letters and digits; empty
// for any other file name.
std::string_view temporaryFileTarget(std::string_view file) {
  constexpr std::size_t kSuffix = 7;  // ".XXXXXX"
  if (file.size() < 1 + 1 + kSuffix || file.front() != '.' || file[file.size() - kSuffix] != '.') return {};
  for (const char c : file.substr(file.size() - kSuffix + 1)) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return {};
  }
  return file.substr(1, file.size() - 1 - kSuffix);
}

}  // namespace

std::size_t removeAtomicWriteLeftovers(const std::filesystem::path& folder,
                                       const std::function<bool(std::string_view name)>& isOurs) {
  std::size_t removed = 0;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string file = it->path().filename().string();
    const std::string_view target = temporaryFileTarget(file);
    if (target.empty() || (isOurs && !isOurs(target))) continue;
    std::error_code ignored;
    if (it->is_symlink(ignored) || !it->is_regular_file(ignored)) continue;
    if (std::filesystem::remove(it->path(), ignored)) ++removed;
  }
  return removed;
}

void writeFileAtomically(const std::filesystem::path& path, std::string_view contents, mode_t mode) {
  AtomicFileWriter writer(path, mode);
  writer.write(contents);
  writer.commit();
}

}  // namespace kelvra
