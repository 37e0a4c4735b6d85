#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <system_error>

namespace kelvra::ExportKit {

// The only door from the writer to the disk, so the writer runs against a fake.
class ExportFileSystem {
 public:
  virtual ~ExportFileSystem() = default;
  virtual bool fileExists(const std::filesystem::path& url) const = 0;
  virtual void createDirectory(const std::filesystem::path& url) = 0;
  virtual std::string readString(const std::filesystem::path& url) const = 0;
  virtual void writeString(const std::string& text, const std::filesystem::path& url,
                           bool atomically) = 0;
};

// Over the POSIX file system. Atomic writes go to a temporary file in the
// target's folder that is flushed and renamed over the target; a replaced
// file keeps its permissions, a new one gets 0644 less the umask.
class FileManagerExportFileSystem final : public ExportFileSystem {
 public:
  bool fileExists(const std::filesystem::path& url) const override;
  void createDirectory(const std::filesystem::path& url) override;
  std::string readString(const std::filesystem::path& url) const override;
  void writeString(const std::string& text, const std::filesystem::path& url,
                   bool atomically) override;
};

// In-memory file system for tests: files, folders and injected failures.
class InMemoryExportFileSystem final : public ExportFileSystem {
 public:
  bool fileExists(const std::filesystem::path& url) const override;
  void createDirectory(const std::filesystem::path& url) override;
  std::string readString(const std::filesystem::path& url) const override;
  void writeString(const std::string& text, const std::filesystem::path& url,
                   bool atomically) override;

  std::map<std::filesystem::path, std::string> files;
  std::set<std::filesystem::path> directories;
  std::set<std::filesystem::path> failingWrites;  // writeString to these throws
  std::set<std::filesystem::path> failingReads;   // readString of these throws
  int writeCount = 0;
  int createDirectoryCount = 0;
};

// Every file-system call refuses a path with a NUL byte: the C interfaces
// would silently cut it there.
void requireNoNul(const std::filesystem::path& url);

}  // namespace kelvra::ExportKit
