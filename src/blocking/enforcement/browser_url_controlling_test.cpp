#include "blocking/enforcement/browser_url_controlling.h"

#include <gtest/gtest.h>

#include "blocking/enforcement/linux_browser_url_controller.h"

namespace kelvra {
namespace {

TEST(BrowserPathBlockContext, ChromiumFamilyByAppIdThenByName) {
  struct Case {
    const char* id;
    const char* name;
    std::optional<std::string> appName;
    std::string identifier;
  };
  const Case cases[] = {
      {"google-chrome", "Google Chrome", "Google Chrome", "google-chrome"},
      {"com.google.Chrome", "", "Google Chrome", "com.google.Chrome"},
      {"chromium", "Chromium Web Browser", "Chromium", "chromium"},
      {"org.chromium.Chromium", "", "Chromium", "org.chromium.Chromium"},
      {"brave-browser", "Brave Web Browser", "Brave Browser", "brave-browser"},
      {"microsoft-edge", "", "Microsoft Edge", "microsoft-edge"},
      {"", "Microsoft Edge", "Microsoft Edge", "Microsoft Edge"},  // no id: the name stands in
      {"org.example.Wrapper", "Chromium", "Chromium", "org.example.Wrapper"},  // keeps its own id
      {"Google-chrome", "", std::nullopt, ""},  // ids compare exactly
      {"google-chrome-beta", "Google Chrome (beta)", std::nullopt, ""},
      {"microsoft-edge-dev", "Microsoft Edge (dev)", std::nullopt, ""},
      {"firefox-esr", "Firefox ESR", std::nullopt, ""},
      {"com.apple.Safari", "Safari", std::nullopt, ""},
      {"", "", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    const auto context = BrowserPathBlockContext::from(c.id, c.name, 7);
    ASSERT_EQ(context.has_value(), c.appName.has_value()) << c.id << " / " << c.name;
    if (!context) continue;
    EXPECT_EQ(context->appName, *c.appName);
    EXPECT_EQ(context->bundleIdentifier, c.identifier);
    EXPECT_EQ(context->processIdentifier, 7);
    EXPECT_EQ(context->scriptKind, BrowserPathBlockContext::ScriptKind::chromium);
  }
}

TEST(LinuxBrowserURLController, ReportsTabScriptingAsNotSupported) {
  LinuxBrowserURLController controller;
  EXPECT_FALSE(controller.frontmostBrowserContext());
  try {
    controller.currentURL("Google Chrome", BrowserPathBlockContext::ScriptKind::chromium);
    ADD_FAILURE();
  } catch (const BrowserScriptingError& error) {
    EXPECT_STREQ(error.what(),
                 "Browser tab scripting is not supported on Linux: the address of a Google Chrome "
                 "tab cannot be "
                 "read or changed.");
    EXPECT_EQ(error.domain(), "BrowserPathBlockEnforcer");
  }
  EXPECT_THROW(
      controller.setURL("https://a.com", "Chromium", BrowserPathBlockContext::ScriptKind::chromium),
      BrowserScriptingError);

  const auto support = controller.tabScriptingSupport();
  ASSERT_EQ(support.size(), 5u);
  for (const auto& entry : support) EXPECT_FALSE(entry.supported) << entry.browser;
  EXPECT_EQ(support[4].browser, "Firefox");
  EXPECT_EQ(support[0].detail,
            "Not supported on Linux: website path blocks are not enforced in Google Chrome tabs.");
}

}  // namespace
}  // namespace kelvra
