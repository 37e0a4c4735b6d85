#include "blocking/ui/block_list_items.h"

#include <algorithm>
#include <map>
#include <unordered_set>

#include "blocking/block_target_rules.h"
#include "blocking/enforcement/domain_block_reserved_names.h"

namespace kelvra {
namespace {

std::vector<std::string_view> labelsOf(std::string_view host) {
  std::vector<std::string_view> labels;
  std::size_t start = 0;
  while (start <= host.size()) {
    const auto end = std::min(host.find('.', start), host.size());
    if (end > start) labels.push_back(host.substr(start, end - start));
    start = end + 1;
  }
  return labels;
}

std::string joined(const std::vector<std::string_view>& labels, std::size_t from) {
  std::string text;
  for (std::size_t i = from; i < labels.size(); ++i) {
    if (!text.empty()) text += '.';
    text += labels[i];
  }
  return text;
}

bool isRootBlock(const BlockingRuleRow& row) {
  return !websitePath(row.rule.target.value);
}

bool isSameOrSubdomain(std::string_view host, std::string_view root) {
  if (host == root) return true;
  return host.size() > root.size() + 1 && host.substr(host.size() - root.size()) == root &&
         host[host.size() - root.size() - 1] == '.';
}

std::string groupIDFor(const std::string& host, const std::vector<std::string>& rootHosts) {
  const std::string* best = nullptr;
  std::size_t bestLabels = 0;
  for (const auto& root : rootHosts) {
    if (!isSameOrSubdomain(host, root)) continue;
    const auto count = labelsOf(root).size();
    if (!best || count < bestLabels || (count == bestLabels && root < *best)) {
      best = &root;
      bestLabels = count;
    }
  }
  return best ? *best : fallbackWebsiteGroupID(host);
}

std::string itemID(const BlockingRuleRow& row) {
  return "rule-" + row.rule.id.text();
}

}  // namespace

std::vector<BlockingRuleRow> WebsiteBlockGroup::allRows() const {
  std::vector<BlockingRuleRow> rows;
  if (parent) rows.push_back(*parent);
  rows.insert(rows.end(), children.begin(), children.end());
  return rows;
}

std::vector<BlockingRuleRow> listedRows(const std::vector<BlockingRuleRow>& rows) {
  std::vector<BlockingRuleRow> listed;
  std::copy_if(rows.begin(), rows.end(), std::back_inserter(listed),
               [](const BlockingRuleRow& row) {
                 return row.rule.target.type == BlockTargetType::domain ||
                        row.rule.target.type == BlockTargetType::app;
               });
  return listed;
}

std::string fallbackWebsiteGroupID(std::string_view host) {
  const auto labels = labelsOf(host);
  if (labels.size() < 3) return std::string(host);
  static const std::unordered_set<std::string_view> secondLevel{"ac",  "co",  "com", "edu",
                                                                "gov", "net", "org"};
  const auto last = labels.back();
  const auto secondToLast = labels[labels.size() - 2];
  if (last.size() == 2 && secondLevel.count(secondToLast)) return joined(labels, labels.size() - 3);
  return joined(labels, labels.size() - 2);
}

std::vector<BlockListItem> blockListItems(const std::vector<BlockingRuleRow>& listed) {
  std::vector<std::string> rootHosts;
  for (const auto& row : listed) {
    if (row.rule.target.type == BlockTargetType::domain && isRootBlock(row)) {
      rootHosts.push_back(websiteHost(row.rule.target.value));
    }
  }

  std::vector<BlockListItem> items;
  // Entry lists per group id, each in position order.
  std::map<std::string, std::vector<std::pair<int, const BlockingRuleRow*>>> entries;
  for (std::size_t position = 0; position < listed.size(); ++position) {
    const auto& row = listed[position];
    if (row.rule.target.type != BlockTargetType::domain) {
      items.push_back({itemID(row), static_cast<int>(position), BlockListItem::Kind::single, row,
                       std::nullopt});
      continue;
    }
    const auto host = websiteHost(row.rule.target.value);
    entries[groupIDFor(host, rootHosts)].emplace_back(static_cast<int>(position), &row);
  }

  for (const auto& [key, list] : entries) {
    const auto parentEntry =
        std::find_if(list.begin(), list.end(), [&key = key](const auto& entry) {
          return isRootBlock(*entry.second) && websiteHost(entry.second->rule.target.value) == key;
        });
    const int smallest = list.front().first;
    if (parentEntry != list.end() && list.size() == 1) {
      items.push_back({itemID(*parentEntry->second), parentEntry->first,
                       BlockListItem::Kind::single, *parentEntry->second, std::nullopt});
      continue;
    }
    if (parentEntry == list.end() && list.size() == 1) {
      items.push_back({itemID(*list.front().second), smallest, BlockListItem::Kind::single,
                       *list.front().second, std::nullopt});
      continue;
    }
    WebsiteBlockGroup group;
    group.id = key;
    group.sortIndex = smallest;
    if (parentEntry != list.end()) group.parent = *parentEntry->second;
    for (const auto& entry : list) {
      if (group.parent && entry.second->rule.id == group.parent->rule.id) continue;
      group.children.push_back(*entry.second);
    }
    items.push_back(
        {"website-" + key, smallest, BlockListItem::Kind::website, std::nullopt, std::move(group)});
  }

  std::sort(items.begin(), items.end(), [](const BlockListItem& a, const BlockListItem& b) {
    if (a.sortIndex != b.sortIndex) return a.sortIndex < b.sortIndex;
    return a.id < b.id;
  });
  return items;
}

std::string nestedRowTitle(const BlockingRuleRow& row, const WebsiteBlockGroup& group) {
  const auto& target = row.rule.target;
  if (target.displayName) return *target.displayName;
  if (target.type != BlockTargetType::domain) return target.value;
  const auto host = websiteHost(target.value);
  const auto path = websitePath(target.value);
  if (host == group.id) return path ? *path : host;
  return path ? host + *path : host;
}

std::string_view badgeText(BlockStateBadge badge) {
  switch (badge) {
    case BlockStateBadge::blocked:
      return "BLOCKED";
    case BlockStateBadge::viewable:
      return "VIEWABLE";
    case BlockStateBadge::mixed:
      return "MIXED";
    case BlockStateBadge::notEnforced:
      return "NOT ENFORCED";
    case BlockStateBadge::waiting:
      return "WAITING";
    case BlockStateBadge::limited:
      return "XWAYLAND ONLY";
    case BlockStateBadge::noMatch:
      return "NO MATCH";
  }
  return "VIEWABLE";
}

std::string_view rawValue(BlockStateBadge badge) {
  switch (badge) {
    case BlockStateBadge::blocked:
      return "blocked";
    case BlockStateBadge::viewable:
      return "viewable";
    case BlockStateBadge::mixed:
      return "mixed";
    case BlockStateBadge::notEnforced:
      return "notEnforced";
    case BlockStateBadge::waiting:
      return "waiting";
    case BlockStateBadge::limited:
      return "limited";
    case BlockStateBadge::noMatch:
      return "noMatch";
  }
  return "viewable";
}

namespace {

// A whole-site block whose host the helper leaves out. A localhost name is
// always left out, whatever the facts were read from.
bool isSkippedSite(const BlockRule& rule, const BlockingEnforcementFacts& facts) {
  if (rule.target.type != BlockTargetType::domain || isWebsitePathTarget(rule.target.type, rule.target.value))
    return false;
  const auto host = websiteHost(rule.target.value);
  return facts.skippedWebsiteHosts.contains(host) || DomainBlockReservedNames::isLocalhost(host);
}

// A site no helper will ever block does not wait for one.
bool waitsForHelper(const BlockRule& rule, const BlockingEnforcementFacts& facts) {
  return rule.target.type == BlockTargetType::domain &&
         !isWebsitePathTarget(rule.target.type, rule.target.value) &&
         facts.websiteHelper != BlockingEnforcementFacts::WebsiteHelper::ready &&
         !isSkippedSite(rule, facts);
}

const IdleAppTarget* idleApp(const BlockRule& rule, const BlockingEnforcementFacts& facts) {
  if (rule.target.type != BlockTargetType::app) return nullptr;
  const auto found = facts.idleAppTargets.find(rule.target.value);
  return found == facts.idleAppTargets.end() ? nullptr : &found->second;
}

}  // namespace

bool isEnforcedHere(const BlockRule& rule, const BlockingEnforcementFacts& facts) {
  switch (rule.target.type) {
    case BlockTargetType::domain:
      if (!isWebsitePathTarget(rule.target.type, rule.target.value)) {
        return facts.websiteHelper == BlockingEnforcementFacts::WebsiteHelper::ready &&
               !isSkippedSite(rule, facts);
      }
      return facts.browserTabsScriptable;
    case BlockTargetType::app:
    case BlockTargetType::category:
      return facts.appReach != AppBlockReach::none && !idleApp(rule, facts);
  }
  return true;
}

BlockStateBadge ruleBadge(const BlockRule& rule, const BlockingEnforcementFacts& facts) {
  if (!rule.enabled) return BlockStateBadge::viewable;
  if (waitsForHelper(rule, facts)) return BlockStateBadge::waiting;
  if (const auto* idle = idleApp(rule, facts))
    return idle->leftAlone ? BlockStateBadge::notEnforced : BlockStateBadge::noMatch;
  if (!isEnforcedHere(rule, facts)) return BlockStateBadge::notEnforced;
  if (rule.target.type != BlockTargetType::domain &&
      facts.appReach == AppBlockReach::xwaylandAppsOnly) {
    return BlockStateBadge::limited;
  }
  return BlockStateBadge::blocked;
}

std::string ruleStatusText(const BlockRule& rule, const BlockingEnforcementFacts& facts) {
  if (!rule.enabled) return "Allowed. Switch on to block it again.";
  if (rule.target.type == BlockTargetType::domain) {
    if (isSkippedSite(rule, facts)) {
      const auto host = websiteHost(rule.target.value);
      if (DomainBlockReservedNames::isLocalhost(host))
        return "Not blocked: " + host + " is this computer's own address, as every localhost name is.";
      return "Not blocked: this computer uses " + host +
             " itself (a line of /etc/hosts, its own name or its package sources), and a "
             "website block applies to every account.";
    }
    if (!isWebsitePathTarget(rule.target.type, rule.target.value)) {
      // Why it waits is the helper card's to say, once.
      switch (facts.websiteHelper) {
        case BlockingEnforcementFacts::WebsiteHelper::ready:
          return "Website is not viewable until you switch this off.";
        case BlockingEnforcementFacts::WebsiteHelper::notSetUp:
        case BlockingEnforcementFacts::WebsiteHelper::needsUpgrade:
          return "Switched on; the site stays viewable for now.";
        case BlockingEnforcementFacts::WebsiteHelper::failing:
          return "Switched on; the site may stay viewable for now.";
      }
    }
    if (facts.browserTabsScriptable) {
      return "This website path is not viewable until you switch it off. Other pages on the site "
             "stay allowed.";
    }
    return "Saved, but not enforced: no browser is connected through the browser bridge (Settings, "
           "Web Browsers). The path is blocked only while a whole-site block covers its site.";
  }
  if (const auto* idle = idleApp(rule, facts)) return idle->reason;
  if (facts.appReach == AppBlockReach::none) {
    return "Saved, but not enforced: kelvra cannot see which app is in front on this desktop "
           "(Settings, Window Tracking, says what it needs).";
  }
  switch (facts.appAction) {
    case AppBlockEnforcementAction::showCountdownAndHide:
    case AppBlockEnforcementAction::hide:
      return "App is hidden when opened until you switch this off.";
    case AppBlockEnforcementAction::terminate:
      return "App is asked to quit when opened until you switch this off.";
    case AppBlockEnforcementAction::notifyOnly:
      return "A notice is shown when the app is opened until you switch this off.";
  }
  return "App is hidden when opened until you switch this off.";
}

std::string ruleLimitText(const BlockRule& rule, const BlockingEnforcementFacts& facts) {
  if (!rule.enabled || !isEnforcedHere(rule, facts)) return {};
  if (rule.target.type != BlockTargetType::domain) {
    if (facts.appReach != AppBlockReach::xwaylandAppsOnly) return {};
    return "Only while it runs through XWayland: native Wayland apps are not seen here (Settings, "
           "Window Tracking).";
  }
  if (!isWebsitePathTarget(rule.target.type, rule.target.value)) return {};
  switch (facts.privateWindows) {
    case PrivateWindowReach::all:
      return "Also in private windows. Not in browser profiles without the extension.";
    case PrivateWindowReach::none:
      return "Not in private windows, nor in browser profiles without the extension.";
    case PrivateWindowReach::some:
      return "Also in private windows of " + facts.privateWindowBrowsers +
             "; not in other private windows, nor in browser profiles without the extension.";
    case PrivateWindowReach::unknown:
      break;
  }
  return "Private windows only where the browser lets the extension run in them; not in browser "
         "profiles without the extension.";
}

BlockStateBadge groupStateSummary(const WebsiteBlockGroup& group,
                                  const BlockingEnforcementFacts& facts) {
  const auto rows = group.allRows();
  std::size_t on = 0;
  std::size_t enforcedOn = 0;
  bool waiting = false;
  for (const auto& row : rows) {
    if (!row.rule.enabled) continue;
    ++on;
    if (isEnforcedHere(row.rule, facts)) ++enforcedOn;
    waiting = waiting || waitsForHelper(row.rule, facts);
  }
  if (on == 0) return BlockStateBadge::viewable;
  if (enforcedOn == 0) return waiting ? BlockStateBadge::waiting : BlockStateBadge::notEnforced;
  return on == rows.size() ? BlockStateBadge::blocked : BlockStateBadge::mixed;
}

}  // namespace kelvra
