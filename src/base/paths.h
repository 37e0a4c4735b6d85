#pragma once

#include <filesystem>

namespace kelvra {

// Creates `path` (and missing parents) as a private folder, mode 0700, and
// tightens an existing one to 0700. Throws FileError.
void ensurePrivateDirectory(const std::filesystem::path& path);

// $XDG_DATA_HOME/kelvra (default ~/.local/share/kelvra), created 0700.
// Every store of the application lives here.
std::filesystem::path dataDirectory();

// $XDG_CONFIG_HOME/kelvra (default ~/.config/kelvra), created 0700; holds the
// preferences file.
std::filesystem::path configDirectory();

// $XDG_CACHE_HOME/kelvra (default ~/.cache/kelvra), created 0700.
std::filesystem::path cacheDirectory();

// The folder paths without creating anything.
std::filesystem::path xdgDataHome();
std::filesystem::path xdgConfigHome();
std::filesystem::path xdgCacheHome();
std::filesystem::path homeDirectory();

}  // namespace kelvra
