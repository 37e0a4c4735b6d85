#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace kelvra {

// Replaces `path` with `contents` so that readers see either the old or the
// new file, never a torn one: a temporary file in the same folder, created
// with `mode` before the first byte is written, flushed to disk, renamed over
// the target, and the folder synced. Throws FileError; on failure the old
// file is untouched and the temporary file removed.
void writeFileAtomically(const std::filesystem::path& path, std::string_view contents,
                         mode_t mode = 0600);

// The same replacement for contents written piece by piece, so that a large
// file never has to exist whole in memory. Nothing replaces `path` until
// commit(); a writer destroyed before that removes its temporary file.
class AtomicFileWriter {
 public:
  // Creates the temporary file with `mode`. Throws FileError.
  explicit AtomicFileWriter(std::filesystem::path path, mode_t mode = 0600);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // Throws FileError.
  void write(std::string_view piece);
  // Syncs, renames over the target and syncs the folder. Throws FileError.
  void commit();

 private:
  [[noreturn]] void fail(const char* what);

  std::filesystem::path m_path;
  std::filesystem::path m_folder;
  std::string m_temp;
  int m_fd = -1;
};

// A writer that dies before commit() (kill -9, a crash, a power loss)
// leaves its temporary file, ".<name>.XXXXXX" beside <name>. Removes those
// in `folder` whose <name> `isOurs` accepts (all of them when it is empty);
// never a link, a folder or any other file. Only for a folder no running
// process writes through AtomicFileWriter. Answers how many went.
std::size_t removeAtomicWriteLeftovers(const std::filesystem::path& folder,
                                       const std::function<bool(std::string_view name)>& isOurs = {});

}  // namespace kelvra
