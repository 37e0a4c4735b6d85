#pragma once

// The block list of the blocking screen: which rows it lists, how website
// blocks are gathered by site, and what each row and group says about its
// block on this system. Pure functions of the rows.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "blocking/enforcement/app_block_enforcer.h"
#include "blocking/ui/block_input_check.h"
#include "blocking/ui/blocking_view_model.h"

namespace kelvra {

// A site's blocks together: the block of the whole key host (the parent,
// when there is one) and the blocks of its subdomains and paths.
struct WebsiteBlockGroup {
  std::string id;  // the key host, also what the collapsed set holds
  std::optional<BlockingRuleRow> parent;
  std::vector<BlockingRuleRow> children;
  int sortIndex = 0;

  // The parent, then the children.
  std::vector<BlockingRuleRow> allRows() const;
  friend bool operator==(const WebsiteBlockGroup&, const WebsiteBlockGroup&) = default;
};

struct BlockListItem {
  enum class Kind { single, website };

  std::string id;  // "rule-<uuid>" or "website-<group id>"
  int sortIndex = 0;
  Kind kind = Kind::single;
  std::optional<BlockingRuleRow> row;      // single
  std::optional<WebsiteBlockGroup> group;  // website

  friend bool operator==(const BlockListItem&, const BlockListItem&) = default;
};

// The website and app rows, in the given order; categories are not listed.
std::vector<BlockingRuleRow> listedRows(const std::vector<BlockingRuleRow>& rows);
// Items in the place of their first row; app rows single, website rows by site.
std::vector<BlockListItem> blockListItems(const std::vector<BlockingRuleRow>& listedRows);
// The group of a host without a whole-site block above it: the registrable
// part (example.com, example.co.uk), or the host itself below three labels.
std::string fallbackWebsiteGroupID(std::string_view host);
// A nested row's title: its display name, else its path on the group's own
// host, else its subdomain host with its path.
std::string nestedRowTitle(const BlockingRuleRow& row, const WebsiteBlockGroup& group);

// How far app blocks reach on this desktop: every app, only apps that run
// through XWayland (X11 seen on a Wayland desktop), or none (nothing tells
// which app is in front).
enum class AppBlockReach { everyApp, xwaylandAppsOnly, none };

// Whether website path blocks reach the private windows of the browsers
// connected through the bridge: all of them, none, some (named), or not
// known (an extension that has not said).
enum class PrivateWindowReach { unknown, all, none, some };

// What this system does with a switched-on block, for the texts that must
// not claim more than that.
struct BlockingEnforcementFacts {
  // Whole-site website blocks reach the hosts file only through the helper:
  // ready, not set up (or outdated), or installed but reporting a failure.
  enum class WebsiteHelper { ready, notSetUp, needsUpgrade, failing };

  bool browserTabsScriptable = false;  // website path blocks reach tabs
  PrivateWindowReach privateWindows = PrivateWindowReach::unknown;
  std::string privateWindowBrowsers;  // `some`: the browsers whose private windows are covered
  AppBlockReach appReach = AppBlockReach::everyApp;
  AppBlockEnforcementAction appAction = AppBlockEnforcementAction::showCountdownAndHide;
  WebsiteHelper websiteHelper = WebsiteHelper::ready;
  // Whole-site blocks the helper leaves out, by host: this computer uses
  // those names itself (a hosts line, its own name, its package sources).
  // Such a block is not enforced whatever the helper's state: it never waits.
  std::set<std::string> skippedWebsiteHosts;
  // App blocks that can never act here, by target value (idleAppTarget).
  std::map<std::string, IdleAppTarget> idleAppTargets;
  friend bool operator==(const BlockingEnforcementFacts&,
                         const BlockingEnforcementFacts&) = default;
};

// "waiting": a whole-site block that is on but waits for the helper;
// "limited": an app block that reaches only apps running through XWayland;
// "noMatch": an app block whose target no app that could run here is
// tracked by.
enum class BlockStateBadge { blocked, viewable, mixed, notEnforced, waiting, limited, noMatch };
std::string_view badgeText(BlockStateBadge badge);  // "BLOCKED", "VIEWABLE", "MIXED",
                                                    // "NOT ENFORCED", "WAITING", "XWAYLAND ONLY",
                                                    // "NO MATCH"
// "blocked", "viewable", "mixed", "notEnforced", "waiting", "limited", "noMatch": the view picks
// colours by it.
std::string_view rawValue(BlockStateBadge badge);

// Whether a rule that is switched on does what its row would otherwise say.
bool isEnforcedHere(const BlockRule& rule, const BlockingEnforcementFacts& facts);
BlockStateBadge ruleBadge(const BlockRule& rule, const BlockingEnforcementFacts& facts);
std::string ruleStatusText(const BlockRule& rule, const BlockingEnforcementFacts& facts);
// What a switched-on block does not reach although it is enforced (a path
// block: private windows, browser profiles without the extension; an app
// block: native Wayland apps); empty when nothing needs saying.
std::string ruleLimitText(const BlockRule& rule, const BlockingEnforcementFacts& facts);
// Over a group without a parent: viewable while no row is on; while no row
// that is on is enforced, waiting when one of them waits for the helper,
// else not enforced; otherwise blocked when all are on, else mixed.
BlockStateBadge groupStateSummary(const WebsiteBlockGroup& group,
                                  const BlockingEnforcementFacts& facts);

}  // namespace kelvra
