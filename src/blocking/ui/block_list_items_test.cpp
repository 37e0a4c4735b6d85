#include "blocking/ui/block_list_items.h"

#include <gtest/gtest.h>

namespace kelvra {
namespace {

BlockingRuleRow row(BlockTargetType type, const std::string& value, bool enabled = true,
                    std::optional<std::string> name = std::nullopt) {
  BlockingRuleRow row;
  row.rule.id = BlockUuid::random();
  row.rule.target = BlockTarget{type, value, std::move(name)};
  row.rule.enabled = enabled;
  return row;
}
BlockingRuleRow site(const std::string& value, bool enabled = true) {
  return row(BlockTargetType::domain, value, enabled);
}

// "rule-…" items by value, "website-…" by group with its parent and children:
// "website-example.com(example.com: news.example.com/today, example.com/login)".
std::string describe(const std::vector<BlockListItem>& items) {
  std::string text;
  for (const auto& item : items) {
    if (!text.empty()) text += " | ";
    if (item.kind == BlockListItem::Kind::single) {
      EXPECT_EQ(item.id, "rule-" + item.row->rule.id.text());
      text += item.row->rule.target.value + "@" + std::to_string(item.sortIndex);
      continue;
    }
    text +=
        item.id + "(" + (item.group->parent ? item.group->parent->rule.target.value : "-") + ":";
    for (const auto& child : item.group->children) text += " " + child.rule.target.value;
    text += ")@" + std::to_string(item.sortIndex);
  }
  return text;
}

TEST(BlockListItemsTest, WebsiteRowsGatherBySite) {
  struct Case {
    std::vector<std::string> values;  // "app:" marks an app
    std::string expected;
  };
  const std::vector<Case> cases = {
      {{"example.com", "app:chat", "news.example.com/today", "example.com/login"},
       "website-example.com(example.com: news.example.com/today example.com/login)@0 | chat@1"},
      {{"example.com", "news.example.com", "news.example.com/x"},
       "website-example.com(example.com: news.example.com news.example.com/x)@0"},
      {{"example.com"}, "example.com@0"},
      {{"example.com/a"}, "example.com/a@0"},
      {{"example.com/a", "example.com/b"}, "website-example.com(-: example.com/a example.com/b)@0"},
      {{"a.example.co.uk/x", "b.example.co.uk/y"},
       "website-example.co.uk(-: a.example.co.uk/x b.example.co.uk/y)@0"},
      {{"a.example.com/x", "b.example.com/y"},
       "website-example.com(-: a.example.com/x b.example.com/y)@0"},
      {{"example.com/", "app:chat", "example.com"},
       "website-example.com(example.com/: example.com)@0 | chat@1"},
      {{"app:chat", "x.org/a", "app:mail", "y.org"}, "chat@0 | x.org/a@1 | mail@2 | y.org@3"},
  };
  for (const auto& c : cases) {
    std::vector<BlockingRuleRow> rows;
    for (const auto& value : c.values) {
      rows.push_back(value.rfind("app:", 0) == 0 ? row(BlockTargetType::app, value.substr(4))
                                                 : site(value));
    }
    EXPECT_EQ(describe(blockListItems(listedRows(rows))), c.expected) << c.values.front();
  }

  // Category rules are never listed.
  EXPECT_TRUE(listedRows({row(BlockTargetType::category, "games")}).empty());
  EXPECT_EQ(fallbackWebsiteGroupID("example.org"), "example.org");
  EXPECT_EQ(fallbackWebsiteGroupID("localhost"), "localhost");
  EXPECT_EQ(fallbackWebsiteGroupID("a.b.example.net.au"), "example.net.au");
  EXPECT_EQ(fallbackWebsiteGroupID("deep.sub.example.dev"), "example.dev");
}

TEST(BlockListItemsTest, NestedTitlesNameWhatDiffersFromTheGroup) {
  WebsiteBlockGroup group;
  group.id = "example.com";
  EXPECT_EQ(nestedRowTitle(site("example.com/videos"), group), "/videos");
  EXPECT_EQ(nestedRowTitle(site("news.example.com/today"), group), "news.example.com/today");
  EXPECT_EQ(nestedRowTitle(site("news.example.com"), group), "news.example.com");
  EXPECT_EQ(nestedRowTitle(site("example.com"), group), "example.com");
  EXPECT_EQ(nestedRowTitle(row(BlockTargetType::domain, "example.com/x", true, "Clips"), group),
            "Clips");
}

TEST(BlockListItemsTest, RowsSayWhatThisSystemEnforces) {
  const BlockingEnforcementFacts linux;
  BlockingEnforcementFacts bridged;
  bridged.browserTabsScriptable = true;
  BlockingEnforcementFacts privateToo = bridged;
  privateToo.privateWindows = PrivateWindowReach::all;
  BlockingEnforcementFacts noPrivate = bridged;
  noPrivate.privateWindows = PrivateWindowReach::none;
  BlockingEnforcementFacts somePrivate = bridged;
  somePrivate.privateWindows = PrivateWindowReach::some;
  somePrivate.privateWindowBrowsers = "Firefox";
  BlockingEnforcementFacts wayland;
  wayland.appReach = AppBlockReach::none;
  BlockingEnforcementFacts xwayland;
  xwayland.appReach = AppBlockReach::xwaylandAppsOnly;
  BlockingEnforcementFacts quitting;
  quitting.appAction = AppBlockEnforcementAction::terminate;
  BlockingEnforcementFacts notice;
  notice.appAction = AppBlockEnforcementAction::notifyOnly;
  BlockingEnforcementFacts hiding;
  hiding.appAction = AppBlockEnforcementAction::hide;
  BlockingEnforcementFacts noHelper;
  noHelper.websiteHelper = BlockingEnforcementFacts::WebsiteHelper::notSetUp;
  BlockingEnforcementFacts oldHelper;
  oldHelper.websiteHelper = BlockingEnforcementFacts::WebsiteHelper::needsUpgrade;
  BlockingEnforcementFacts failingHelper;
  failingHelper.websiteHelper = BlockingEnforcementFacts::WebsiteHelper::failing;
  BlockingEnforcementFacts skipped;
  skipped.skippedWebsiteHosts = {"nas.local"};
  BlockingEnforcementFacts skippedNoHelper = skipped;
  skippedNoHelper.websiteHelper = BlockingEnforcementFacts::WebsiteHelper::notSetUp;
  BlockingEnforcementFacts skippedFailingHelper = skipped;
  skippedFailingHelper.websiteHelper = BlockingEnforcementFacts::WebsiteHelper::failing;
  BlockingEnforcementFacts idle;
  idle.idleAppTargets = {{"Google-chrome", {false, "Matches no app."}},
                         {"nautilus", {true, "Never blocked."}}};

  const std::string pathBlocked =
      "This website path is not viewable until you switch it off. Other pages on the site stay allowed.";
  const std::string appHidden = "App is hidden when opened until you switch this off.";
  struct Case {
    BlockingRuleRow row;
    BlockingEnforcementFacts facts;
    BlockStateBadge badge;
    std::string text;
    std::string limit;  // the row's second line
  };
  const std::vector<Case> cases = {
      {site("example.com", false), linux, BlockStateBadge::viewable, "Allowed. Switch on to block it again.", ""},
      {row(BlockTargetType::app, "chat", false), wayland, BlockStateBadge::viewable,
       "Allowed. Switch on to block it again.", ""},
      {site("example.com"), linux, BlockStateBadge::blocked, "Website is not viewable until you switch this off.",
       ""},
      {site("example.com/"), linux, BlockStateBadge::blocked, "Website is not viewable until you switch this off.",
       ""},
      {site("example.com/videos"), linux, BlockStateBadge::notEnforced,
       "Saved, but not enforced: no browser is connected through the browser bridge (Settings, Web "
       "Browsers). The path is blocked only while a whole-site block covers its site.",
       ""},
      {site("example.com/videos"), bridged, BlockStateBadge::blocked, pathBlocked,
       "Private windows only where the browser lets the extension run in them; not in browser profiles "
       "without the extension."},
      {site("example.com/videos"), privateToo, BlockStateBadge::blocked, pathBlocked,
       "Also in private windows. Not in browser profiles without the extension."},
      {site("example.com/videos"), noPrivate, BlockStateBadge::blocked, pathBlocked,
       "Not in private windows, nor in browser profiles without the extension."},
      {site("example.com/videos"), somePrivate, BlockStateBadge::blocked, pathBlocked,
       "Also in private windows of Firefox; not in other private windows, nor in browser profiles without "
       "the extension."},
      {site("example.com/videos", false), noPrivate, BlockStateBadge::viewable,
       "Allowed. Switch on to block it again.", ""},
      {site("example.com"), noPrivate, BlockStateBadge::blocked, "Website is not viewable until you switch this off.",
       ""},
      {row(BlockTargetType::app, "chat"), linux, BlockStateBadge::blocked, appHidden, ""},
      {row(BlockTargetType::app, "chat"), hiding, BlockStateBadge::blocked, appHidden, ""},
      {row(BlockTargetType::app, "chat"), quitting, BlockStateBadge::blocked,
       "App is asked to quit when opened until you switch this off.", ""},
      {row(BlockTargetType::app, "chat"), notice, BlockStateBadge::blocked,
       "A notice is shown when the app is opened until you switch this off.", ""},
      {row(BlockTargetType::app, "chat"), wayland, BlockStateBadge::notEnforced,
       "Saved, but not enforced: kelvra cannot see which app is in front on this desktop (Settings, Window "
       "Tracking, says what it needs).",
       ""},
      {row(BlockTargetType::app, "chat"), xwayland, BlockStateBadge::limited, appHidden,
       "Only while it runs through XWayland: native Wayland apps are not seen here (Settings, Window "
       "Tracking)."},
      // Why it waits is said once, by the helper card.
      {site("example.com"), noHelper, BlockStateBadge::waiting,
       "Switched on; the site stays viewable for now.", ""},
      {site("example.com"), oldHelper, BlockStateBadge::waiting,
       "Switched on; the site stays viewable for now.", ""},
      {site("example.com"), failingHelper, BlockStateBadge::waiting,
       "Switched on; the site may stay viewable for now.", ""},
      {site("example.com", false), noHelper, BlockStateBadge::viewable, "Allowed. Switch on to block it again.",
       ""},
      {row(BlockTargetType::app, "chat"), noHelper, BlockStateBadge::blocked, appHidden, ""},
      // What this computer uses itself is left out, said on the row.
      {site("nas.local"), skipped, BlockStateBadge::notEnforced,
       "Not blocked: this computer uses nas.local itself (a line of /etc/hosts, its own name or "
       "its package sources), and a website block applies to every account.",
       ""},
      {site("example.com"), skipped, BlockStateBadge::blocked,
       "Website is not viewable until you switch this off.", ""},
      // ... whatever the helper's state: no helper ever blocks it.
      {site("nas.local"), skippedNoHelper, BlockStateBadge::notEnforced,
       "Not blocked: this computer uses nas.local itself (a line of /etc/hosts, its own name or "
       "its package sources), and a website block applies to every account.",
       ""},
      // A localhost name is this computer's own address, wherever listed.
      {site("dev.localhost"), noHelper, BlockStateBadge::notEnforced,
       "Not blocked: dev.localhost is this computer's own address, as every localhost name is.", ""},
      {site("localhost"), skipped, BlockStateBadge::notEnforced,
       "Not blocked: localhost is this computer's own address, as every localhost name is.", ""},
      {site("nas.local"), skippedFailingHelper, BlockStateBadge::notEnforced,
       "Not blocked: this computer uses nas.local itself (a line of /etc/hosts, its own name or "
       "its package sources), and a website block applies to every account.",
       ""},
      {row(BlockTargetType::app, "Google-chrome"), idle, BlockStateBadge::noMatch, "Matches no app.",
       ""},
      {row(BlockTargetType::app, "nautilus"), idle, BlockStateBadge::notEnforced, "Never blocked.",
       ""},
      {row(BlockTargetType::app, "Google-chrome", false), idle, BlockStateBadge::viewable,
       "Allowed. Switch on to block it again.", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row.rule.target.value);
    EXPECT_EQ(ruleBadge(c.row.rule, c.facts), c.badge);
    EXPECT_EQ(ruleStatusText(c.row.rule, c.facts), c.text);
    EXPECT_EQ(ruleLimitText(c.row.rule, c.facts), c.limit);
  }
  EXPECT_EQ(badgeText(BlockStateBadge::notEnforced), "NOT ENFORCED");
  EXPECT_EQ(badgeText(BlockStateBadge::limited), "XWAYLAND ONLY");
}

TEST(BlockListItemsTest, GroupSummariesCountTheRowsThatAreOn) {
  const BlockingEnforcementFacts linux;
  BlockingEnforcementFacts noHelper;
  noHelper.websiteHelper = BlockingEnforcementFacts::WebsiteHelper::notSetUp;
  BlockingEnforcementFacts bridged;
  bridged.browserTabsScriptable = true;
  auto group = [](std::vector<BlockingRuleRow> children) {
    WebsiteBlockGroup g;
    g.id = "example.com";
    g.children = std::move(children);
    return g;
  };
  struct Case {
    const char* name;
    WebsiteBlockGroup group;
    BlockingEnforcementFacts facts;
    BlockStateBadge expected;
  };
  const std::vector<Case> cases = {
      {"empty", group({}), linux, BlockStateBadge::viewable},
      {"none on", group({site("a.example.com", false), site("b.example.com", false)}), linux,
       BlockStateBadge::viewable},
      {"all on", group({site("a.example.com"), site("b.example.com"), site("c.example.com")}),
       linux, BlockStateBadge::blocked},
      {"some on", group({site("a.example.com"), site("b.example.com", false)}), linux,
       BlockStateBadge::mixed},
      {"paths on", group({site("example.com/a"), site("example.com/b", false)}), linux,
       BlockStateBadge::notEnforced},
      {"paths with a bridge", group({site("example.com/a"), site("example.com/b")}), bridged,
       BlockStateBadge::blocked},
      {"a path beside a subdomain", group({site("example.com/a"), site("b.example.com")}), linux,
       BlockStateBadge::blocked},
      {"waiting for the helper", group({site("a.example.com"), site("example.com/a")}), noHelper,
       BlockStateBadge::waiting},
      {"only a name no helper blocks", group({site("dev.localhost"), site("example.com/a")}),
       noHelper, BlockStateBadge::notEnforced},
  };
  for (const auto& c : cases) EXPECT_EQ(groupStateSummary(c.group, c.facts), c.expected) << c.name;
}

}  // namespace
}  // namespace kelvra
