#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <system_error>

#include "export_engine/export_text_stream.h"

namespace kelvra::ExportKit {

// A file written beside its target that replaces the target only when
// committed. Destroyed uncommitted, it leaves nothing behind.
class ExportStagedFile : public ExportTextSink, public ExportTextSource {
 public:
  // Everything written has reached the file; it can be read back from now
  // on, and nothing more is written.
  virtual void finish() = 0;
  // The file is on disk (fsync), ready to be committed.
  virtual void sync() = 0;
  // Moves the file over its target.
  virtual void commit() = 0;
  // After a commit: removes the target again when it did not exist before
  // the file was staged (a replaced file cannot be brought back).
  virtual void revertCommit() noexcept = 0;
};

// The only door from the writer to the disk, so the writer runs against a fake.
class ExportFileSystem {
 public:
  virtual ~ExportFileSystem() = default;
  virtual bool fileExists(const std::filesystem::path& url) const = 0;
  virtual void createDirectory(const std::filesystem::path& url) = 0;
  virtual std::string readString(const std::filesystem::path& url) const = 0;
  virtual void writeString(const std::string& text, const std::filesystem::path& url,
                           bool atomically) = 0;

  // A staged file for `url`, in its folder; fails when `url` is a folder.
  // The default collects the text in memory and commits it through
  // writeString.
  virtual std::unique_ptr<ExportStagedFile> stageFile(const std::filesystem::path& url);
  // The file's text, readable from any offset; fails as readString does
  // (unreadable, or not UTF-8). The default reads it whole.
  virtual std::unique_ptr<ExportTextSource> openText(const std::filesystem::path& url) const;
};

// Over the POSIX file system. Atomic writes and staged files go to a
// temporary file in the target's folder that is flushed and renamed over the
// target. With a fixed mode every written file gets that mode; otherwise a
// replaced file keeps its permissions and a new one gets 0644 less the umask.
class FileManagerExportFileSystem final : public ExportFileSystem {
 public:
  FileManagerExportFileSystem() = default;
  explicit FileManagerExportFileSystem(std::optional<unsigned> fixedMode) : m_fixedMode(fixedMode) {}

  bool fileExists(const std::filesystem::path& url) const override;
  void createDirectory(const std::filesystem::path& url) override;
  std::string readString(const std::filesystem::path& url) const override;
  void writeString(const std::string& text, const std::filesystem::path& url,
                   bool atomically) override;
  std::unique_ptr<ExportStagedFile> stageFile(const std::filesystem::path& url) override;
  std::unique_ptr<ExportTextSource> openText(const std::filesystem::path& url) const override;

 private:
  unsigned modeFor(const std::filesystem::path& url) const;
  std::optional<unsigned> m_fixedMode;
};

// In-memory file system for tests: files, folders and injected failures.
class InMemoryExportFileSystem final : public ExportFileSystem {
 public:
  bool fileExists(const std::filesystem::path& url) const override;
  void createDirectory(const std::filesystem::path& url) override;
  std::string readString(const std::filesystem::path& url) const override;
  void writeString(const std::string& text, const std::filesystem::path& url,
                   bool atomically) override;
  std::unique_ptr<ExportStagedFile> stageFile(const std::filesystem::path& url) override;

  std::map<std::filesystem::path, std::string> files;
  std::set<std::filesystem::path> directories;
  std::set<std::filesystem::path> failingWrites;  // writing or staging these throws
  std::set<std::filesystem::path> failingReads;   // readString of these throws
  int writeCount = 0;  // writes and commits
  int createDirectoryCount = 0;
  int stagedFiles = 0;  // staged files not yet committed or discarded
};

// Every file-system call refuses a path with a NUL byte: the C interfaces
// would silently cut it there.
void requireNoNul(const std::filesystem::path& url);

// Closes a descriptor on a thread of its own. Letting go of an unlinked
// file waits for its pages the disk is still writing; a cancelled run does
// not wait for that.
void closeInBackground(int fd) noexcept;

}  // namespace kelvra::ExportKit
