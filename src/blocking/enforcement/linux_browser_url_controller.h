#pragma once

#include "blocking/enforcement/browser_url_controlling.h"

namespace kelvra {

// Browser tab scripting on Linux. No desktop facility lets one program read
// or replace another browser's tab address, so no front application counts
// as a controllable browser, every read and write fails with the "not
// supported" error, and the support query says so for each known browser.
// Website path blocks are therefore stored and evaluated but not enforced in
// tabs; whole-site blocks still work through the hosts file. Stateless.
class LinuxBrowserURLController final : public BrowserURLControlling {
 public:
  std::optional<BrowserPathBlockContext> frontmostBrowserContext() override { return std::nullopt; }
  std::optional<std::string> currentURL(const std::string& appName,
                                        BrowserPathBlockContext::ScriptKind scriptKind) override;
  void setURL(const std::string& url, const std::string& appName,
              BrowserPathBlockContext::ScriptKind scriptKind) override;
  std::vector<BrowserTabScriptingSupport> tabScriptingSupport() const override;

  // The browsers the support query names, in its order.
  static const std::vector<std::string>& knownBrowsers();
};

}  // namespace kelvra
