#include "blocking/enforcement/linux_browser_url_controller.h"

namespace kelvra {

std::optional<std::string> LinuxBrowserURLController::currentURL(
    const std::string& appName, BrowserPathBlockContext::ScriptKind) {
  throw BrowserScriptingError::notSupported(appName);
}

void LinuxBrowserURLController::setURL(const std::string&, const std::string& appName,
                                       BrowserPathBlockContext::ScriptKind) {
  throw BrowserScriptingError::notSupported(appName);
}

const std::vector<std::string>& LinuxBrowserURLController::knownBrowsers() {
  static const std::vector<std::string> browsers{"Google Chrome", "Chromium", "Brave Browser",
                                                 "Microsoft Edge", "Firefox"};
  return browsers;
}

std::vector<BrowserTabScriptingSupport> LinuxBrowserURLController::tabScriptingSupport() const {
  std::vector<BrowserTabScriptingSupport> support;
  for (const auto& browser : knownBrowsers()) {
    support.push_back(
        {browser, false,
         "Not supported on Linux: website path blocks are not enforced in " + browser + " tabs."});
  }
  return support;
}

}  // namespace kelvra
