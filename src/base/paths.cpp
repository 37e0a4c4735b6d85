#include "base/paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "base/file_error.h"

namespace kelvra {
namespace {

// XDG says a relative value is invalid and must be ignored.
std::filesystem::path xdgFolder(const char* variable, const char* fallbackBelowHome) {
  const char* value = std::getenv(variable);
  if (value && *value == '/') return value;
  return homeDirectory() / fallbackBelowHome;
}

}  // namespace

std::filesystem::path homeDirectory() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return "/";
}

std::filesystem::path xdgDataHome() { return xdgFolder("XDG_DATA_HOME", ".local/share"); }
std::filesystem::path xdgConfigHome() { return xdgFolder("XDG_CONFIG_HOME", ".config"); }
std::filesystem::path xdgCacheHome() { return xdgFolder("XDG_CACHE_HOME", ".cache"); }

void ensurePrivateDirectory(const std::filesystem::path& path) {
  std::error_code ec;
  if (path.has_parent_path() && !std::filesystem::exists(path.parent_path(), ec)) {
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) throw FileError("create folder", path.parent_path(), ec.value());
  }
  if (::mkdir(path.c_str(), 0700) != 0) {
    if (errno != EEXIST) throw FileError("create folder", path, errno);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) throw FileError("inspect folder", path, errno);
    if (!S_ISDIR(st.st_mode)) throw FileError("use folder", path, ENOTDIR);
    if ((st.st_mode & 07777) != 0700 && st.st_uid == ::getuid()) {
      if (::chmod(path.c_str(), 0700) != 0) throw FileError("restrict folder", path, errno);
    }
  }
}

std::filesystem::path dataDirectory() {
  const auto path = xdgDataHome() / "kelvra";
  ensurePrivateDirectory(path);
  return path;
}

std::filesystem::path configDirectory() {
  const auto path = xdgConfigHome() / "kelvra";
  ensurePrivateDirectory(path);
  return path;
}

std::filesystem::path cacheDirectory() {
  const auto path = xdgCacheHome() / "kelvra";
  ensurePrivateDirectory(path);
  return path;
}

}  // namespace kelvra
