#include "platform/browser_bridge/browser_host.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "base/log.h"
#include "platform/browser_bridge/bridge_socket.h"
#include "platform/browser_bridge/native_messaging.h"

namespace kelvra::platform {
namespace {

constexpr const char* kLogComponent = "BrowserHost";

enum class Pump { open, closed, broken };

// Reads what `from` has, passes every valid message on to `to` as the bytes
// that arrived: a message is checked, never rewritten, so what passes the
// check always fits a frame.
Pump pump(int from, int to, NativeMessageReader& reader, const char* source) {
  char buffer[65536];
  ssize_t received = 0;
  do {
    received = ::read(from, buffer, sizeof buffer);
  } while (received < 0 && errno == EINTR);
  if (received <= 0) return Pump::closed;
  reader.append(std::string_view(buffer, static_cast<std::size_t>(received)));
  for (;;) {
    auto next = reader.next();
    switch (next.status) {
      case NativeMessageReader::Status::needMore:
        return Pump::open;
      case NativeMessageReader::Status::oversized:
        logLine(kLogComponent,
                std::string("Refused a message from the ") + source + ": " + next.error,
                LogLevel::Error);
        return Pump::broken;
      case NativeMessageReader::Status::malformed:
        logLine(kLogComponent,
                std::string("Refused a message from the ") + source + ": " + next.error,
                LogLevel::Warning);
        break;
      case NativeMessageReader::Status::message:
        if (!writeAll(to, frameNativeMessageText(next.text))) return Pump::closed;
        break;
    }
  }
}

}  // namespace

int runBrowserHost(int input, int output, const std::filesystem::path& socketPath) {
  const int app = connectToBridgeSocket(socketPath);
  if (app < 0) {
    logLine(kLogComponent, "kelvra is not running (nothing listens at " + socketPath.string() + ")",
            LogLevel::Warning);
    return 1;
  }
  NativeMessageReader fromBrowser;
  NativeMessageReader fromApp;
  int status = 0;
  for (;;) {
    pollfd fds[2] = {{input, POLLIN, 0}, {app, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // Nothing a peer sends may end the host but a broken frame: any other
    // failure skips what was read and the relay goes on.
    try {
      if (fds[0].revents) {
        const auto result = pump(input, app, fromBrowser, "browser");
        if (result != Pump::open) {
          status = result == Pump::broken ? 2 : 0;
          break;
        }
      }
      if (fds[1].revents) {
        // A broken stream from the application ends the relay like its exit.
        if (pump(app, output, fromApp, "application") != Pump::open) break;
      }
    } catch (const std::exception& error) {
      logLine(kLogComponent, std::string("Skipped a message: ") + error.what(), LogLevel::Warning);
    }
  }
  ::close(app);
  return status;
}

}  // namespace kelvra::platform
