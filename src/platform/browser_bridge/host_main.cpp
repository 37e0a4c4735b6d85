// kelvra-browser-host: started by a browser for kelvra's browser bridge
// extension; relays between the extension and the running application.
#include <csignal>

#include "platform/browser_bridge/bridge_socket.h"
#include "platform/browser_bridge/browser_host.h"

int main() {
  // A closed pipe ends the relay through write's error, not a signal.
  std::signal(SIGPIPE, SIG_IGN);
  return kelvra::platform::runBrowserHost(0, 1, kelvra::platform::browserBridgeSocketPath());
}
