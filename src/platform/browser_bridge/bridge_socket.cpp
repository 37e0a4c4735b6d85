#include "platform/browser_bridge/bridge_socket.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string_view>
#include <system_error>

#include "base/paths.h"

namespace kelvra::platform {
namespace {

constexpr const char* kSocketName = "browser-bridge.sock";

[[noreturn]] void throwErrno(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

bool fillAddress(const std::filesystem::path& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  const std::string text = path.string();
  if (text.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return true;
}

// The folder must be ours and private: anyone who could write there could
// put a socket of their own in our place.
void ensureOwnPrivateFolder(const std::filesystem::path& folder) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) throwErrno("Cannot create " + folder.string());
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0) throwErrno("Cannot inspect " + folder.string());
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) {
    throw std::system_error(EPERM, std::generic_category(),
                            folder.string() + " is not a folder of this user");
  }
  if ((info.st_mode & 0077) != 0 && ::chmod(folder.c_str(), 0700) != 0) throwErrno("Cannot protect " + folder.string());
}

}  // namespace

std::filesystem::path browserBridgeSocketPath() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') return std::filesystem::path(runtime) / "kelvra" / kSocketName;
  return xdgCacheHome() / "kelvra" / kSocketName;
}

std::optional<PeerCredentials> peerCredentials(int fd) {
  ucred credentials{};
  socklen_t length = sizeof credentials;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof credentials) {
    return std::nullopt;
  }
  return PeerCredentials{credentials.pid, credentials.uid, credentials.gid};
}

int connectToBridgeSocket(const std::filesystem::path& path) {
  sockaddr_un address{};
  if (!fillAddress(path, address)) return -1;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int listenOnBridgeSocket(const std::filesystem::path& path) {
  sockaddr_un address{};
  if (!fillAddress(path, address)) {
    throw std::system_error(ENAMETOOLONG, std::generic_category(), "The socket path is too long: " + path.string());
  }
  std::filesystem::path parent = path.parent_path();
  std::error_code ignored;
  std::filesystem::create_directories(parent.parent_path(), ignored);
  ensureOwnPrivateFolder(parent);
  if (const int other = connectToBridgeSocket(path); other >= 0) {
    ::close(other);
    throw std::system_error(EADDRINUSE, std::generic_category(), "Another process serves " + path.string());
  }
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0) {
    if (!S_ISSOCK(info.st_mode)) {
      throw std::system_error(EEXIST, std::generic_category(), path.string() + " exists and is no socket");
    }
    ::unlink(path.c_str());
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) throwErrno("Cannot create a socket");
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::chmod(path.c_str(), 0600) != 0 ||
      ::listen(fd, 8) != 0) {
    const int error = errno;
    ::close(fd);
    throw std::system_error(error, std::generic_category(), "Cannot listen on " + path.string());
  }
  return fd;
}

std::string browserOfExecutable(const std::filesystem::path& executable) {
  struct Entry {
    std::string_view file;
    std::string_view browser;
  };
  // The executables the distributions' and vendors' packages run.
  static constexpr std::array kTable{
      Entry{"chromium", "Chromium"},          Entry{"chromium-browser", "Chromium"},
      Entry{"chrome", "Google Chrome"},       Entry{"brave", "Brave Browser"},
      Entry{"msedge", "Microsoft Edge"},      Entry{"vivaldi-bin", "Vivaldi"},
      Entry{"firefox", "Firefox"},            Entry{"firefox-esr", "Firefox"},
      Entry{"firefox-bin", "Firefox"},
  };
  std::string file = executable.filename().string();
  // A replaced binary reads "<path> (deleted)" until the browser restarts.
  if (const auto deleted = file.find(" (deleted)"); deleted != std::string::npos) file.erase(deleted);
  for (const auto& entry : kTable) {
    if (entry.file == file) return std::string(entry.browser);
  }
  return {};
}

std::optional<HostParent> hostParentOf(pid_t hostPid, const std::filesystem::path& proc) {
  std::ifstream stat(proc / std::to_string(hostPid) / "stat");
  std::string line;
  if (!std::getline(stat, line)) return std::nullopt;
  // "pid (comm) state ppid ...": the command may hold spaces and brackets.
  const auto close = line.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  char state = 0;
  long parent = 0;
  if (std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &parent) != 2 || parent <= 0) return std::nullopt;
  HostParent result;
  result.pid = static_cast<pid_t>(parent);
  std::error_code error;
  const auto executable = std::filesystem::read_symlink(proc / std::to_string(parent) / "exe", error);
  if (!error) result.browser = browserOfExecutable(executable);
  return result;
}

}  // namespace kelvra::platform
