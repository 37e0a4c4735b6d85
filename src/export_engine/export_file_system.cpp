#include "export_engine/export_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <random>

#include "export_engine/internal/text.h"

namespace kelvra::ExportKit {
namespace {

[[noreturn]] void throwErrno(const char* what, const std::filesystem::path& url, int error) {
  throw std::filesystem::filesystem_error(what, url,
                                          std::error_code(error, std::generic_category()));
}

void writeAll(int fd, const std::string& text, const std::filesystem::path& url) {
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

}  // namespace

void requireNoNul(const std::filesystem::path& url) {
  if (url.native().find('\0') != std::string::npos) {
    assert(!"a path holding NUL reached the export file system");
    throw std::filesystem::filesystem_error("path holds a NUL character",
                                            std::make_error_code(std::errc::invalid_argument));
  }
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
    const int fd = ::open(url.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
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

  mode_t mode = 0644;
  struct stat existing {};
  if (::stat(url.c_str(), &existing) == 0) {
    mode = existing.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode &= ~mask;
  }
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
  const int folder = ::open(url.parent_path().empty() ? "." : url.parent_path().c_str(),
                            O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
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
