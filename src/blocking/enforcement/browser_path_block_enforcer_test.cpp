#include "blocking/enforcement/browser_path_block_enforcer.h"

#include <gtest/gtest.h>

#include "base/log.h"
#include "blocking/block_uuid.h"
#include "tests/support/temp_dir.h"

namespace kelvra {
namespace {

using Kind = BrowserPathBlockContext::ScriptKind;

std::string percentDecoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

ActiveBlock activeBlock(BlockTargetType type, const std::string& value,
                        std::optional<bool> ruleEnabled = {},
                        BlockEnforcementMode mode = BlockEnforcementMode::domainNetwork) {
  ActiveBlock block;
  block.state.target = {type, value, std::nullopt};
  block.state.blockedUntil = indefiniteBlockEndDate;
  block.effectiveBlockedUntil = indefiniteBlockEndDate;
  if (ruleEnabled) {
    BlockRule rule;
    rule.target = block.state.target;
    rule.enabled = *ruleEnabled;
    rule.enforcementMode = mode;
    block.rule = rule;
  }
  return block;
}

class BrowserPathBlockEnforcerTest : public ::testing::Test {
 protected:
  testing::TempDir dir;
  std::shared_ptr<BlockRuleStore> store =
      std::make_shared<BlockRuleStore>(dir / "blocking-rules.db");
  std::shared_ptr<FakeBrowserURLController> browser = std::make_shared<FakeBrowserURLController>();
  ManualClock clock{1700000000.0};
  std::vector<std::string> log;

  void SetUp() override {
    setLogSinkForTesting([this](LogLevel, const std::string& line) {
      if (line.rfind("[BrowserPathBlockEnforcer]", 0) == 0) log.push_back(line);
    });
    browser->context = BrowserPathBlockContext::from("google-chrome", "Google Chrome", 4242);
  }
  void TearDown() override { setLogSinkForTesting({}); }

  BrowserPathBlockEnforcer make() {
    return BrowserPathBlockEnforcer(store, browser, clock, 3.0,
                                    [](double) { return std::string("13:00"); });
  }

  // A block state for the target, with a rule in `mode` unless none is asked for.
  BlockUuid block(const std::string& value, double until,
                  std::optional<BlockEnforcementMode> mode = BlockEnforcementMode::domainNetwork) {
    BlockState state;
    state.target = {BlockTargetType::domain, value, std::nullopt};
    state.blockedUntil = until;
    state.updatedAt = 1;
    BlockUuid id = BlockUuid::random();
    if (mode) {
      BlockRule rule;
      rule.id = id;
      rule.target = state.target;
      rule.enforcementMode = *mode;
      store->upsertRule(rule);
      state.ruleID = id;
    }
    store->upsertState(state);
    return id;
  }

  std::vector<BlockAuditEvent> enforcementEvents() const {
    std::vector<BlockAuditEvent> events;
    for (auto& event : store->fetchAuditEvents(100)) {
      if (event.message == "Browser path block enforcement applied") events.push_back(event);
    }
    return events;
  }
};

TEST(BrowserPathBlockSelection, OnlyRealPathsWithAnEnforcingRuleOrNone) {
  using M = BlockEnforcementMode;
  struct Case {
    ActiveBlock block;
    bool isPathBlock;
  };
  const Case cases[] = {
      {activeBlock(BlockTargetType::domain, "youtube.com"), false},
      {activeBlock(BlockTargetType::domain, "youtube.com/"), false},
      {activeBlock(BlockTargetType::domain, "youtube.com/shorts"), true},
      {activeBlock(BlockTargetType::domain, "youtube.com/shorts", true), true},
      {activeBlock(BlockTargetType::domain, "youtube.com/shorts", false), false},
      {activeBlock(BlockTargetType::domain, "youtube.com/shorts", true, M::monitorOnly), false},
      {activeBlock(BlockTargetType::domain, "youtube.com/shorts", true, M::appFocus), false},
      {activeBlock(BlockTargetType::app, "org.example/x"), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BrowserPathBlockEnforcer::isPathBlock(c.block), c.isPathBlock)
        << c.block.state.target.value;
  }
}

TEST(BrowserPathBlockMatching, HttpAddressesUnderThePathOnly) {
  const std::vector<ActiveBlock> blocks{
      activeBlock(BlockTargetType::domain, "youtube.com/shorts"),
      activeBlock(BlockTargetType::domain, "news.com/sport/live")};
  struct Case {
    const char* address;
    std::optional<std::string> matched;
  };
  const Case cases[] = {
      {"https://www.youtube.com/shorts/abc?x=1", "youtube.com/shorts"},
      {"HTTPS://M.YouTube.com/Shorts", "youtube.com/shorts"},
      {"http://youtube.com/shorts/", "youtube.com/shorts"},
      {"https://news.com/sport/live/today", "news.com/sport/live"},
      {"https://news.com/sport", std::nullopt},
      {"https://youtube.com/watch?v=shorts", std::nullopt},
      {"https://notyoutube.com/shorts", std::nullopt},
      {"data:text/html;charset=utf-8,youtube.com/shorts", std::nullopt},
      {"file:///home/me/youtube.com/shorts", std::nullopt},
      {"youtube.com/shorts", std::nullopt},
      {"about:blank", std::nullopt},
      {"https:///shorts", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto match = BrowserPathBlockEnforcer::matchingPathBlock(c.address, blocks);
    EXPECT_EQ(match ? std::optional<std::string>(match->state.target.value) : std::nullopt,
              c.matched)
        << c.address;
  }
  // The first block in the given order wins when several cover the address.
  const std::vector<ActiveBlock> nested{activeBlock(BlockTargetType::domain, "news.com/sport/live"),
                                        activeBlock(BlockTargetType::domain, "news.com/sport")};
  EXPECT_EQ(BrowserPathBlockEnforcer::matchingPathBlock("https://news.com/sport/live/x", nested)
                ->state.target.value,
            "news.com/sport/live");
}

TEST_F(BrowserPathBlockEnforcerTest, WithoutPathBlocksTheBrowserIsNeverAsked) {
  block("youtube.com", indefiniteBlockEndDate);
  block("reddit.com/r/all", indefiniteBlockEndDate, BlockEnforcementMode::monitorOnly);
  block("news.com/sport", clock.secondsSince1970() - 1);  // expired
  browser->url = "https://youtube.com/shorts";
  EXPECT_FALSE(make().evaluateFrontmostBrowser());
  EXPECT_TRUE(browser->calls.empty());
  EXPECT_TRUE(log.empty());
}

TEST_F(BrowserPathBlockEnforcerTest, RedirectsTheBlockedTabAndRecordsIt) {
  const auto ruleID = block("youtube.com/shorts", indefiniteBlockEndDate);
  block("example.com/a", indefiniteBlockEndDate, std::nullopt);  // no rule: enforced too
  browser->url = "https://www.youtube.com/shorts/abc";
  auto enforcer = make();

  const auto result = enforcer.evaluateFrontmostBrowser();
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->didRedirect);
  EXPECT_FALSE(result->errorDescription);
  EXPECT_EQ(result->matchedTarget.value, "youtube.com/shorts");
  EXPECT_EQ(result->currentURL, "https://www.youtube.com/shorts/abc");
  EXPECT_EQ(result->redirectedAt, 1700000000.0);
  EXPECT_EQ(result->context.bundleIdentifier, "google-chrome");
  const auto page = enforcer.blockedPageURL("youtube.com/shorts", indefiniteBlockEndDate);
  EXPECT_EQ(browser->calls, (std::vector<std::string>{"context", "read:Google Chrome",
                                                      "set:Google Chrome:" + page}));
  EXPECT_NE(percentDecoded(page).find(
                "<p>This website path is blocked until you turn it off in kelvra.</p>"),
            std::string::npos);

  const auto events = enforcementEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, BlockAuditEventKind::blockDenied);
  EXPECT_EQ(events[0].ruleID, ruleID);
  EXPECT_EQ(events[0].target->value, "youtube.com/shorts");
  EXPECT_EQ(events[0].timestamp, 1700000000.0);
  EXPECT_EQ(events[0].metadata, (std::map<std::string, std::string>{
                                    {"browser", "Google Chrome"},
                                    {"currentURL", "https://www.youtube.com/shorts/abc"},
                                    {"didRedirect", "true"},
                                    {"blockedUntil", "253402300799.0"},
                                    {"error", ""}}));

  // The tab now shows the page itself, which never matches.
  EXPECT_FALSE(enforcer.evaluateFrontmostBrowser());
}

TEST_F(BrowserPathBlockEnforcerTest, ThrottlesPerBrowserTargetAndAddress) {
  block("youtube.com/shorts", 1700000100.5);
  browser->url = "https://youtube.com/shorts/1";
  browser->setFailure = "The browser refused the new address";  // the tab keeps its address
  auto enforcer = make();

  auto result = enforcer.evaluateFrontmostBrowser();
  ASSERT_TRUE(result);
  EXPECT_FALSE(result->didRedirect);
  EXPECT_EQ(result->errorDescription, "The browser refused the new address");
  auto events = enforcementEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].metadata.at("didRedirect"), "false");
  EXPECT_EQ(events[0].metadata.at("error"), "The browser refused the new address");
  EXPECT_EQ(events[0].metadata.at("blockedUntil"), "1700000100.5");

  clock.advanceSeconds(1);
  browser->calls.clear();
  result = enforcer.evaluateFrontmostBrowser();
  ASSERT_TRUE(result);
  EXPECT_FALSE(result->didRedirect);
  EXPECT_FALSE(result->errorDescription);
  EXPECT_EQ(browser->calls, (std::vector<std::string>{"context", "read:Google Chrome"}));
  EXPECT_EQ(enforcementEvents().size(), 1u);

  // Another blocked address on the same target is a new key.
  browser->url = "https://youtube.com/shorts/2";
  browser->calls.clear();
  result = enforcer.evaluateFrontmostBrowser();
  ASSERT_TRUE(result);
  EXPECT_EQ(browser->calls.size(), 3u);  // context, read, set
  EXPECT_EQ(enforcementEvents().size(), 2u);

  // 3.0 s after the first attempt the first address is tried again.
  clock.advanceSeconds(2);
  browser->url = "https://youtube.com/shorts/1";
  browser->setFailure.reset();
  result = enforcer.evaluateFrontmostBrowser();
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->didRedirect);
  EXPECT_EQ(enforcementEvents().size(), 3u);
  EXPECT_TRUE(log.empty());
}

TEST_F(BrowserPathBlockEnforcerTest, NothingToDoForOtherTabsAndBrowsers) {
  block("youtube.com/shorts", indefiniteBlockEndDate);
  auto enforcer = make();
  for (const auto& url :
       std::vector<std::optional<std::string>>{std::nullopt, "", "https://youtube.com/"}) {
    browser->url = url;
    EXPECT_FALSE(enforcer.evaluateFrontmostBrowser());
  }
  browser->context.reset();
  browser->calls.clear();
  EXPECT_FALSE(enforcer.evaluateFrontmostBrowser());
  EXPECT_EQ(browser->calls, std::vector<std::string>{"context"});
  EXPECT_TRUE(enforcementEvents().empty());
  EXPECT_TRUE(log.empty());
}

TEST_F(BrowserPathBlockEnforcerTest, FailuresEndThePassWithOneLogLine) {
  block("youtube.com/shorts", indefiniteBlockEndDate);
  browser->readFailure = "Chromium is quitting %s %n";
  EXPECT_FALSE(make().evaluateFrontmostBrowser());
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0],
            "[BrowserPathBlockEnforcer] Failed to evaluate browser path block: Chromium is "
            "quitting %s %n");

  log.clear();
  browser->calls.clear();
  store = std::make_shared<BlockRuleStore>(dir.path());  // a folder: cannot be opened
  EXPECT_FALSE(make().evaluateFrontmostBrowser());
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].rfind("[BrowserPathBlockEnforcer] Failed to evaluate browser path block: ", 0),
            0u);
  EXPECT_TRUE(browser->calls.empty());
}

TEST_F(BrowserPathBlockEnforcerTest, BlockedPageEscapesAndEncodes) {
  const auto enforcer = make();
  const auto page = enforcer.blockedPageURL("a.com/<b>&'c\" d", 1700000100);
  const std::string prefix = "data:text/html;charset=utf-8,";
  ASSERT_EQ(page.rfind(prefix, 0), 0u);
  EXPECT_EQ(page.find_first_of(" <>&'\"", prefix.size()), std::string::npos);
  EXPECT_NE(page.find("a.com%2F%26lt%3Bb%26gt%3B%26amp%3B%26%2339%3Bc%26quot%3B%20d"),
            std::string::npos);
  EXPECT_EQ(
      percentDecoded(page.substr(prefix.size())),
      "<!doctype html><html><head><meta charset=\"utf-8\"><title>Blocked by kelvra</title><style>"
      "body{font-family:-apple-system,BlinkMacSystemFont,sans-serif;background:#111;color:#f4f4f5;"
      "display:grid;place-items:center;min-height:100vh;margin:0}"
      ".card{max-width:640px;padding:40px;border:1px solid "
      "#3f3f46;border-radius:20px;background:#18181b}"
      "h1{font-size:32px;margin:0 0 12px}p{color:#a1a1aa;font-size:17px;line-height:1.45}"
      ".target{color:#a78bfa;font-family:ui-monospace,SFMono-Regular,monospace}</style></head>"
      "<body><main class=\"card\"><h1>Blocked by kelvra</h1><p><span class=\"target\">"
      "a.com/&lt;b&gt;&amp;&#39;c&quot; d</span></p><p>This website path is blocked until "
      "13:00.</p>"
      "</main></body></html>");

  EXPECT_EQ(BrowserPathBlockEnforcer::percentEncoded("é-._~x9 /€٣"), "é-._~x9%20%2F%E2%82%AC٣");
  EXPECT_FALSE(BrowserPathBlockEnforcer::percentEncoded("bad \xff byte"));
  EXPECT_FALSE(BrowserPathBlockEnforcer::defaultShortTime(1700000100).empty());
}

}  // namespace
}  // namespace kelvra
