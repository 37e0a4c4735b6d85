#include "blocking/enforcement/browser_url_controlling.h"

#include <gtest/gtest.h>

#include "blocking/enforcement/linux_browser_url_controller.h"

namespace kelvra {
namespace {

TEST(BrowserPathBlockContext, BridgeBrowsersByAppIdThenByName) {
  using Kind = BrowserPathBlockContext::ScriptKind;
  struct Case {
    const char* id;
    const char* name;
    std::optional<std::string> appName;
    std::string identifier;
    Kind kind = Kind::chromium;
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
      {"firefox-esr", "Firefox ESR", "Firefox", "firefox-esr", Kind::firefox},
      {"org.mozilla.firefox", "", "Firefox", "org.mozilla.firefox", Kind::firefox},
      {"vivaldi-stable", "Vivaldi", "Vivaldi", "vivaldi-stable"},
      {"firefox-nightly", "Firefox Nightly", std::nullopt, ""},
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
    EXPECT_EQ(context->scriptKind, c.kind);
  }
}

class LinuxBrowserURLControllerTest : public ::testing::Test {
 protected:
  using Kind = BrowserPathBlockContext::ScriptKind;
  std::shared_ptr<platform::FakeBrowserBridge> bridge = std::make_shared<platform::FakeBrowserBridge>();
  std::optional<FrontApplication> front;
  std::vector<platform::BrowserBridgeBrowserState> setup;
  double now = 100;
  LinuxBrowserURLController controller{bridge, [this] { return front; }, [this] { return setup; },
                                       [this] { return now; }};

  void connect(std::uint64_t id, const std::string& browser, std::int32_t process, bool focused = false,
               std::optional<bool> privateWindows = std::nullopt) {
    bridge->connect({id, browser, process, std::nullopt, focused, 0, privateWindows});
  }
};

TEST_F(LinuxBrowserURLControllerTest, TheFrontBrowserCountsOnlyWithItsBridgeConnected) {
  EXPECT_FALSE(controller.frontmostBrowserContext());
  front = FrontApplication{"chromium", std::nullopt, std::nullopt};
  EXPECT_FALSE(controller.frontmostBrowserContext());  // no bridge yet
  EXPECT_FALSE(controller.canScriptAnyBrowser());
  connect(1, "Firefox", 50);
  EXPECT_TRUE(controller.canScriptAnyBrowser());
  EXPECT_FALSE(controller.frontmostBrowserContext());  // another browser's bridge

  // Two Chromium instances: the focused one, unless the front window's
  // process names the other.
  connect(2, "Chromium", 60);
  connect(3, "Chromium", 70, /*focused=*/true);
  auto context = controller.frontmostBrowserContext();
  ASSERT_TRUE(context);
  EXPECT_EQ(context->appName, "Chromium");
  EXPECT_EQ(context->processIdentifier, 70);
  front->processIdentifier = 60;
  EXPECT_EQ(controller.frontmostBrowserContext()->processIdentifier, 60);

  // The pass's reads go to the connection it started with.
  bridge->report(2, "https://a.com/", false, now);
  bridge->report(3, "https://b.com/", true, now);
  EXPECT_EQ(controller.currentURL("Chromium", Kind::chromium), "https://a.com/");

  front = FrontApplication{"org.gnome.Nautilus", std::nullopt, std::nullopt};
  EXPECT_FALSE(controller.frontmostBrowserContext());
}

TEST_F(LinuxBrowserURLControllerTest, ReadsAFreshReportElseAsksTheBrowser) {
  connect(1, "Chromium", 60);
  bridge->report(1, "https://example.com/videos", true, now - 0.5);
  EXPECT_EQ(controller.currentURL("Chromium", Kind::chromium), "https://example.com/videos");
  EXPECT_TRUE(bridge->requests().empty());

  // Stale: asked; an empty answer is a window without a tab.
  now += 2;
  std::string answer = "https://example.com/other";
  bridge->setResponder([&](const platform::BrowserBridgeConnection&, const nlohmann::json& request) {
    if (request["type"] == "query") return nlohmann::json{{"ok", true}, {"url", answer}};
    return nlohmann::json{{"ok", false}, {"error", "Only kelvra's blocked page can be opened."}};
  });
  EXPECT_EQ(controller.currentURL("Chromium", Kind::chromium), "https://example.com/other");
  ASSERT_EQ(bridge->requests().size(), 1u);
  EXPECT_EQ(bridge->requests()[0]["type"], "query");
  answer = "";
  EXPECT_EQ(controller.currentURL("Chromium", Kind::chromium), std::nullopt);

  // The replacement goes out as is; the extension's refusal is the error.
  try {
    controller.setURL("data:text/html;charset=utf-8,x", "Chromium", Kind::chromium);
    ADD_FAILURE();
  } catch (const BrowserScriptingError& error) {
    EXPECT_STREQ(error.what(), "Only kelvra's blocked page can be opened.");
  }
  EXPECT_EQ(bridge->requests().back(),
            (nlohmann::json{{"type", "navigate"}, {"url", "data:text/html;charset=utf-8,x"}, {"id", 3}}));

  // No answer in time, or no bridge at all.
  bridge->setResponder({});
  try {
    controller.setURL("data:text/html;charset=utf-8,x", "Chromium", Kind::chromium);
    ADD_FAILURE();
  } catch (const BrowserScriptingError& error) {
    EXPECT_STREQ(error.what(), "The browser did not answer in time.");
    EXPECT_EQ(error.domain(), "BrowserPathBlockEnforcer");
  }
  bridge->disconnect(1);
  try {
    controller.currentURL("Chromium", Kind::chromium);
    ADD_FAILURE();
  } catch (const BrowserScriptingError& error) {
    EXPECT_STREQ(error.what(), "The browser bridge is not connected to Chromium.");
  }
}

TEST_F(LinuxBrowserURLControllerTest, SupportSaysHowFarEachBrowserIsSetUp) {
  using Host = platform::BrowserBridgeBrowserState::Host;
  using State = BrowserTabScriptingSupport::State;
  setup = {{"Chromium", platform::BrowserBridgeFamily::chromium, true, Host::installed},
           {"Google Chrome", platform::BrowserBridgeFamily::chromium, true, Host::installed},
           {"Brave Browser", platform::BrowserBridgeFamily::chromium, true, Host::missing},
           {"Vivaldi", platform::BrowserBridgeFamily::chromium, true, Host::outdated},
           {"Firefox", platform::BrowserBridgeFamily::firefox, false, Host::missing}};
  connect(1, "Chromium", 60);
  const auto support = controller.tabScriptingSupport();
  ASSERT_EQ(support.size(), 5u);
  const std::vector<State> states{State::connected, State::extensionNotConnected, State::bridgeNotInstalled,
                                  State::bridgeOutdated, State::browserNotInstalled};
  for (std::size_t i = 0; i < support.size(); ++i) {
    EXPECT_EQ(support[i].state, states[i]) << support[i].browser;
    EXPECT_EQ(support[i].supported, i == 0) << support[i].browser;
  }
  EXPECT_EQ(support[1].detail,
            "Browser bridge installed; the extension is not connected. Add it to Google Chrome, or start Google "
            "Chrome.");
}

// What each extension says of private windows reaches the screen per
// browser: covered only when every profile of it says so.
TEST_F(LinuxBrowserURLControllerTest, ConnectedBrowsersSayWhetherPrivateWindowsAreCovered) {
  connect(1, "Chromium", 60, false, true);
  connect(2, "Chromium", 61, false, true);
  connect(3, "Firefox", 70, false, true);
  connect(4, "Firefox", 71, false, false);
  connect(5, "Brave Browser", 80, false, true);
  connect(6, "Brave Browser", 81);
  connect(7, "Vivaldi", 90, false, false);
  connect(8, "Vivaldi", 91);
  connect(9, "", 99, false, true);  // not a browser we know
  EXPECT_EQ(controller.connectedBrowsers(), (std::vector<ConnectedBrowser>{{"Chromium", true},
                                                                           {"Firefox", false},
                                                                           {"Brave Browser", std::nullopt},
                                                                           {"Vivaldi", false}}));

  using Host = platform::BrowserBridgeBrowserState::Host;
  setup = {{"Chromium", platform::BrowserBridgeFamily::chromium, true, Host::installed},
           {"Firefox", platform::BrowserBridgeFamily::firefox, true, Host::installed}};
  const auto support = controller.tabScriptingSupport();
  ASSERT_EQ(support.size(), 2u);
  EXPECT_EQ(support[0].privateWindows, true);
  EXPECT_EQ(support[0].detail, "Browser bridge connected, private windows included.");
  EXPECT_EQ(support[1].privateWindows, false);
  EXPECT_EQ(support[1].detail,
            "Browser bridge connected; not in private windows (the browser's extension settings can allow "
            "them).");
}

// The screen listens to the controller, not the bridge: it hears every
// change of the bridge until the controller goes.
TEST_F(LinuxBrowserURLControllerTest, ListenersHearTheBridgesChangesWhileTheControllerLives) {
  int heard = 0;
  const auto listener = controller.addChangeListener([&] { ++heard; });
  connect(1, "Chromium", 60);
  bridge->disconnect(1);
  EXPECT_EQ(heard, 2);
  controller.removeChangeListener(listener);
  connect(1, "Chromium", 60);
  EXPECT_EQ(heard, 2);
  {
    LinuxBrowserURLController shortLived{bridge, [this] { return front; },
                                         [this] { return setup; }};
    shortLived.addChangeListener([&] { ++heard; });
    bridge->disconnect(1);
    EXPECT_EQ(heard, 3);
  }
  connect(1, "Chromium", 60);
  EXPECT_EQ(heard, 3);
}

}  // namespace
}  // namespace kelvra
