#include "export_engine/export_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <random>
#include <thread>

#include "export_engine/internal/text.h"

namespace kelvra::ExportKit {
namespace {

[[noreturn]] void throwErrno(const char* what, const std::filesystem::path& url, int error) {
  throw std::filesystem::filesystem_error(what, url,
                                          std::error_code(error, std::generic_category()));
}

void writeAll(int fd, std::string_view text, const std::filesystem::path& url) {
  size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      throwErrno("write", url, errno);
    }
    written += static_cast<size_t>(n);
  }
}

std::string temporarySibling(const std::filesystem::path& url) {
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  const auto name =
      "." + url.filename().string() + ".tmp-" + std::to_string(generator() % 1000000000ULL);
  return (url.parent_path() / name).string();
}

void syncFolderOf(const std::filesystem::path& url) {
  const int folder = ::open(url.parent_path().empty() ? "." : url.parent_path().c_str(),
                            O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
}

std::size_t readAt(int fd, std::int64_t offset, char* buffer, std::size_t length,
                   const std::filesystem::path& url) {
  while (true) {
    const ssize_t n = ::pread(fd, buffer, length, static_cast<off_t>(offset));
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) throwErrno("read", url, errno);
  }
}

// Collects the text and commits it through the file system's writeString.
class MemoryStagedFile final : public ExportStagedFile {
 public:
  MemoryStagedFile(ExportFileSystem& fileSystem, std::filesystem::path url)
      : m_fileSystem(fileSystem), m_url(std::move(url)) {}
  void write(std::string_view text) override { m_text.append(text); }
  std::int64_t size() const override { return static_cast<std::int64_t>(m_text.size()); }
  std::size_t read(std::int64_t offset, char* buffer, std::size_t length) const override {
    return StringExportTextSource(m_text).read(offset, buffer, length);
  }
  void finish() override {}
  void sync() override {}
  void commit() override { m_fileSystem.writeString(m_text, m_url, true); }
  void revertCommit() noexcept override {}

 private:
  ExportFileSystem& m_fileSystem;
  std::filesystem::path m_url;
  std::string m_text;
};

class OwnedStringSource final : public ExportTextSource {
 public:
  explicit OwnedStringSource(std::string text) : m_text(std::move(text)) {}
  std::int64_t size() const override { return static_cast<std::int64_t>(m_text.size()); }
  std::size_t read(std::int64_t offset, char* buffer, std::size_t length) const override {
    return StringExportTextSource(m_text).read(offset, buffer, length);
  }

 private:
  std::string m_text;
};

// A staged file of the target's folder, written through a buffer so a file
// of any size costs a bounded amount of memory. It has no name until it is
// committed (an O_TMPFILE file, linked under a hidden temporary name and
// renamed over the target), so a cancelled or failed one never shows in the
// folder; where the file system cannot do that, it is a hidden temporary
// sibling from the start.
class PosixStagedFile final : public ExportStagedFile {
 public:
  PosixStagedFile(std::filesystem::path url, mode_t mode) : m_url(std::move(url)) {
    const auto folder = m_url.parent_path().empty() ? std::filesystem::path(".") : m_url.parent_path();
    // Linking the file in needs /proc/self/fd.
    if (::access("/proc/self/fd", X_OK) == 0)
      m_fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (m_fd < 0) {
      m_temporary = temporarySibling(m_url);
      m_fd = ::open(m_temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (m_fd < 0) throwErrno("open", m_temporary, errno);
    }
    if (::fchmod(m_fd, mode) != 0) {
      const int error = errno;
      discard();
      throwErrno("chmod", m_url, error);
    }
    m_buffer.reserve(kBufferSize);
  }
  ~PosixStagedFile() override {
    if (!m_committed) discard();
  }
  PosixStagedFile(const PosixStagedFile&) = delete;
  PosixStagedFile& operator=(const PosixStagedFile&) = delete;

  void write(std::string_view text) override {
    m_size += static_cast<std::int64_t>(text.size());
    if (m_buffer.size() + text.size() <= kBufferSize) {
      m_buffer.append(text);
      return;
    }
    flush();
    if (text.size() >= kBufferSize) {
      writeAll(m_fd, text, m_url);
      m_written += static_cast<std::int64_t>(text.size());
    } else {
      m_buffer.append(text);
    }
  }
  std::int64_t size() const override { return m_size; }
  std::size_t read(std::int64_t offset, char* buffer, std::size_t length) const override {
    return readAt(m_fd, offset, buffer, length, m_url);
  }
  void finish() override { flush(); }
  void sync() override {
    flush();
    if (::fsync(m_fd) != 0) throwErrno("fsync", m_url, errno);
  }
  void commit() override {
    if (m_temporary.empty()) {
      m_temporary = temporarySibling(m_url);
      const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, m_temporary.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        const int error = errno;
        m_temporary.clear();
        throwErrno("link", m_url, error);
      }
    }
    struct stat info {};
    m_targetExisted = ::lstat(m_url.c_str(), &info) == 0;
    if (::rename(m_temporary.c_str(), m_url.c_str()) != 0) throwErrno("rename", m_url, errno);
    m_committed = true;
    ::close(m_fd);
    m_fd = -1;
    syncFolderOf(m_url);
  }
  void revertCommit() noexcept override {
    if (m_committed && !m_targetExisted) ::unlink(m_url.c_str());
  }

 private:
  static constexpr std::size_t kBufferSize = 1 << 20;
  static constexpr std::int64_t kWriteBackStep = 8 << 20;

  void flush() {
    if (m_buffer.empty()) return;
    writeAll(m_fd, m_buffer, m_url);
    m_written += static_cast<std::int64_t>(m_buffer.size());
    m_buffer.clear();
    // Writing back starts as the file grows, so the fsync at the end waits
    // for little. Nothing here waits for the disk.
    if (m_written - m_writeBackStart >= kWriteBackStep) {
      ::sync_file_range(m_fd, m_writeBackStart, m_written - m_writeBackStart, SYNC_FILE_RANGE_WRITE);
      m_writeBackStart = m_written;
    }
  }
  void discard() noexcept {
    if (m_fd < 0) return;
    if (m_temporary.empty()) {
      // Nothing to remove: letting go of an unnamed file frees it.
      closeInBackground(m_fd);
    } else {
      ::close(m_fd);
      ::unlink(m_temporary.c_str());
    }
    m_fd = -1;
  }

  std::filesystem::path m_url;
  std::string m_temporary;  // the file's name, once it has one
  int m_fd = -1;
  std::string m_buffer;
  std::int64_t m_size = 0;
  std::int64_t m_written = 0;         // handed to the file so far
  std::int64_t m_writeBackStart = 0;  // not yet sent to the disk from here
  bool m_committed = false;
  bool m_targetExisted = false;
};

// An open file read in place; checked as UTF-8 once, when opened.
class PosixTextSource final : public ExportTextSource {
 public:
  explicit PosixTextSource(std::filesystem::path url) : m_url(std::move(url)) {
    m_fd = ::open(m_url.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) throwErrno("open", m_url, errno);
    struct stat info {};
    if (::fstat(m_fd, &info) != 0) {
      const int error = errno;
      ::close(m_fd);
      throwErrno("stat", m_url, error);
    }
    m_size = static_cast<std::int64_t>(info.st_size);
    internal::UTF8Validator validator;
    bool valid = true;
    try {
      forEachChunk(*this, [&](std::string_view piece) { valid = validator.feed(piece) && valid; });
    } catch (...) {
      ::close(m_fd);
      throw;
    }
    if (!valid || !validator.finish()) {
      ::close(m_fd);
      throwErrno("read UTF-8 text", m_url, EILSEQ);
    }
  }
  ~PosixTextSource() override { ::close(m_fd); }
  PosixTextSource(const PosixTextSource&) = delete;
  PosixTextSource& operator=(const PosixTextSource&) = delete;

  std::int64_t size() const override { return m_size; }
  std::size_t read(std::int64_t offset, char* buffer, std::size_t length) const override {
    return readAt(m_fd, offset, buffer, length, m_url);
  }

 private:
  std::filesystem::path m_url;
  int m_fd = -1;
  std::int64_t m_size = 0;
};

}  // namespace

void closeInBackground(int fd) noexcept {
  try {
    std::thread([fd] { ::close(fd); }).detach();
  } catch (...) {
    ::close(fd);
  }
}

void requireNoNul(const std::filesystem::path& url) {
  if (url.native().find('\0') != std::string::npos) {
    assert(!"a path holding NUL reached the export file system");
    throw std::filesystem::filesystem_error("path holds a NUL character",
                                            std::make_error_code(std::errc::invalid_argument));
  }
}

std::unique_ptr<ExportStagedFile> ExportFileSystem::stageFile(const std::filesystem::path& url) {
  requireNoNul(url);
  return std::make_unique<MemoryStagedFile>(*this, url);
}

std::unique_ptr<ExportTextSource> ExportFileSystem::openText(const std::filesystem::path& url) const {
  return std::make_unique<OwnedStringSource>(readString(url));
}

unsigned FileManagerExportFileSystem::modeFor(const std::filesystem::path& url) const {
  if (m_fixedMode) return *m_fixedMode;
  struct stat existing {};
  if (::stat(url.c_str(), &existing) == 0) return existing.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0644u & ~static_cast<unsigned>(mask);
}

std::unique_ptr<ExportStagedFile> FileManagerExportFileSystem::stageFile(const std::filesystem::path& url) {
  requireNoNul(url);
  struct stat info {};
  // A folder at the target fails before anything of the run is committed.
  if (::stat(url.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) throwErrno("open", url, EISDIR);
  return std::make_unique<PosixStagedFile>(url, static_cast<mode_t>(modeFor(url)));
}

std::unique_ptr<ExportTextSource> FileManagerExportFileSystem::openText(const std::filesystem::path& url) const {
  requireNoNul(url);
  return std::make_unique<PosixTextSource>(url);
}

bool FileManagerExportFileSystem::fileExists(const std::filesystem::path& url) const {
  requireNoNul(url);
  struct stat info {};
  return ::lstat(url.c_str(), &info) == 0;
}

void FileManagerExportFileSystem::createDirectory(const std::filesystem::path& url) {
  requireNoNul(url);
  std::error_code error;
  std::filesystem::create_directories(url, error);
  if (error) throw std::filesystem::filesystem_error("create directory", url, error);
}

std::string FileManagerExportFileSystem::readString(const std::filesystem::path& url) const {
  requireNoNul(url);
  const int fd = ::open(url.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throwErrno("open", url, errno);
  std::string text;
  char buffer[65536];
  while (true) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      throwErrno("read", url, error);
    }
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  if (!internal::isValidUTF8(text)) throwErrno("read UTF-8 text", url, EILSEQ);
  return text;
}

void FileManagerExportFileSystem::writeString(const std::string& text,
                                              const std::filesystem::path& url, bool atomically) {
  requireNoNul(url);
  if (!atomically) {
    const int fd = ::open(url.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, m_fixedMode.value_or(0644));
    if (fd < 0) throwErrno("open", url, errno);
    try {
      writeAll(fd, text, url);
    } catch (...) {
      ::close(fd);
      throw;
    }
    if (::close(fd) != 0) throwErrno("close", url, errno);
    return;
  }

  const auto mode = static_cast<mode_t>(modeFor(url));
  const std::string temporary = temporarySibling(url);
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) throwErrno("open", temporary, errno);
  try {
    if (::fchmod(fd, mode) != 0) throwErrno("chmod", temporary, errno);
    writeAll(fd, text, temporary);
    if (::fsync(fd) != 0) throwErrno("fsync", temporary, errno);
  } catch (...) {
    ::close(fd);
    ::unlink(temporary.c_str());
    throw;
  }
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    throwErrno("close", temporary, error);
  }
  if (::rename(temporary.c_str(), url.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    throwErrno("rename", url, error);
  }
  // Make the rename itself durable.
  syncFolderOf(url);
}

namespace {
class InMemoryStagedFile final : public ExportStagedFile {
 public:
  InMemoryStagedFile(InMemoryExportFileSystem& fileSystem, std::filesystem::path url)
      : m_fileSystem(fileSystem), m_url(std::move(url)) {
    ++m_fileSystem.stagedFiles;
  }
  ~InMemoryStagedFile() override {
    if (!m_committed) --m_fileSystem.stagedFiles;
  }
  InMemoryStagedFile(const InMemoryStagedFile&) = delete;
  InMemoryStagedFile& operator=(const InMemoryStagedFile&) = delete;

  void write(std::string_view text) override { m_text.append(text); }
  std::int64_t size() const override { return static_cast<std::int64_t>(m_text.size()); }
  std::size_t read(std::int64_t offset, char* buffer, std::size_t length) const override {
    return StringExportTextSource(m_text).read(offset, buffer, length);
  }
  void finish() override {}
  void sync() override {}
  void commit() override {
    m_targetExisted = m_fileSystem.files.count(m_url) > 0;
    m_fileSystem.files[m_url] = m_text;
    ++m_fileSystem.writeCount;
    --m_fileSystem.stagedFiles;
    m_committed = true;
  }
  void revertCommit() noexcept override {
    if (m_committed && !m_targetExisted) m_fileSystem.files.erase(m_url);
  }

 private:
  InMemoryExportFileSystem& m_fileSystem;
  std::filesystem::path m_url;
  std::string m_text;
  bool m_committed = false;
  bool m_targetExisted = false;
};
}  // namespace

std::unique_ptr<ExportStagedFile> InMemoryExportFileSystem::stageFile(const std::filesystem::path& url) {
  requireNoNul(url);
  if (failingWrites.count(url) > 0) throwErrno("write", url, EIO);
  if (directories.count(url) > 0) throwErrno("write", url, EISDIR);
  if (directories.count(url.parent_path()) == 0 && url.parent_path() != url.root_path()) {
    throwErrno("write", url, ENOENT);
  }
  return std::make_unique<InMemoryStagedFile>(*this, url);
}

bool InMemoryExportFileSystem::fileExists(const std::filesystem::path& url) const {
  requireNoNul(url);
  return files.count(url) > 0 || directories.count(url) > 0;
}

void InMemoryExportFileSystem::createDirectory(const std::filesystem::path& url) {
  requireNoNul(url);
  ++createDirectoryCount;
  for (auto folder = url; !folder.empty() && folder != folder.root_path();
       folder = folder.parent_path()) {
    if (files.count(folder) > 0) throwErrno("create directory", folder, EEXIST);
    directories.insert(folder);
  }
}

std::string InMemoryExportFileSystem::readString(const std::filesystem::path& url) const {
  requireNoNul(url);
  if (failingReads.count(url) > 0) throwErrno("read", url, EIO);
  if (directories.count(url) > 0) throwErrno("read", url, EISDIR);
  const auto it = files.find(url);
  if (it == files.end()) throwErrno("read", url, ENOENT);
  if (!internal::isValidUTF8(it->second)) throwErrno("read UTF-8 text", url, EILSEQ);
  return it->second;
}

void InMemoryExportFileSystem::writeString(const std::string& text,
                                           const std::filesystem::path& url, bool) {
  requireNoNul(url);
  if (failingWrites.count(url) > 0) throwErrno("write", url, EIO);
  if (directories.count(url) > 0) throwErrno("write", url, EISDIR);
  if (directories.count(url.parent_path()) == 0 && url.parent_path() != url.root_path()) {
    throwErrno("write", url, ENOENT);
  }
  ++writeCount;
  files[url] = text;
}

}  // namespace kelvra::ExportKit
