#pragma once

#include <filesystem>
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

}  // namespace kelvra
