#pragma once

#include <filesystem>

namespace kelvra::platform {

// The native messaging host the browser starts (kelvra-browser-host): relays
// messages between the extension (native messaging on `input`/`output`) and
// the running application (the bridge socket at `socketPath`). Each message
// is checked on the way (a UTF-8 JSON object of at most 1 MiB, nested at most
// kMaxNativeMessageDepth deep) and passed on byte for byte; anything else is
// refused and the stream goes on. It interprets nothing and runs
// nothing. Returns the exit status: 0 when either side closed, 1 when the
// application is not running, 2 when the browser broke the framing.
int runBrowserHost(int input, int output, const std::filesystem::path& socketPath);

}  // namespace kelvra::platform
