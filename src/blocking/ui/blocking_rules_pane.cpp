#include "blocking/ui/blocking_rules_pane.h"

#include "blocking/block_target_rules.h"
#include "blocking/ui/blocking_pane_support.h"
#include "blocking/ui/blocking_screen_model.h"

namespace kelvra {

using blocking_panes::q;
using blocking_panes::reachesHostsFile;

BlockingRulesPane::BlockingRulesPane(BlockingScreenModel& screen)
    : QObject(&screen), m_screen(screen) {
  connect(&screen, &BlockingScreenModel::stateChanged, this, &BlockingRulesPane::rebuild);
}

void BlockingRulesPane::setRuleEnabled(const QString& ruleId, bool enabled) {
  const auto& state = m_screen.state();
  const BlockRule* rule = state.ruleById(ruleId);
  if (!rule) return;
  const auto shown = state.pending.find(ruleId);
  if (shown != state.pending.end() && shown->second.deleted) return;
  const bool isOn = shown != state.pending.end() && shown->second.enabled ? *shown->second.enabled
                                                                          : rule->enabled;
  if (isOn == enabled) return;
  submitRuleChange(ruleId, *rule, enabled, "setRuleEnabled",
                   [rule = *rule, enabled](BlockingViewModel& model) -> std::optional<BlockRule> {
                     model.setRuleEnabled(rule, enabled);
                     return std::nullopt;
                   });
}

void BlockingRulesPane::deleteRule(const QString& ruleId) {
  const auto& state = m_screen.state();
  const BlockRule* rule = state.ruleById(ruleId);
  if (!rule) return;
  const auto shown = state.pending.find(ruleId);
  if (shown != state.pending.end() && shown->second.deleted) return;
  submitRuleChange(ruleId, *rule, std::nullopt, "deleteRule",
                   [id = rule->id](BlockingViewModel& model) -> std::optional<BlockRule> {
                     model.deleteRule(id, true);
                     return std::nullopt;
                   });
}

void BlockingRulesPane::submitRuleChange(const QString& ruleId, const BlockRule& rule,
                                         std::optional<bool> enabled, const char* detail,
                                         BlockingScreenModel::Change change) {
  const quint64 ticket = m_screen.state().markPending(ruleId, enabled);
  const bool sync = reachesHostsFile(rule.target);
  m_screen.stateDidChange();
  m_screen.submitChange(detail, std::move(change),
                        [this, ruleId, ticket, sync](BlockingScreenModel::ChangeOutcome& outcome) {
                          m_screen.state().settle(ruleId, ticket);
                          if (outcome.error) {
                            m_screen.setErrorMessage(q(*outcome.error));
                            m_screen.stateDidChange();
                            return;
                          }
                          m_screen.applyStore(outcome);
                          m_screen.stateDidChange();
                          m_screen.refreshAfterBlockChange(sync);
                        });
}

void BlockingRulesPane::toggleGroupCollapsed(const QString& groupId) {
  if (m_collapsedGroups.contains(groupId)) {
    m_collapsedGroups.remove(groupId);
  } else {
    m_collapsedGroups.insert(groupId);
  }
  rebuild();
}

void BlockingRulesPane::rebuild() {
  const auto& state = m_screen.state();
  const auto shown = state.rulesAsShown();
  const double now = m_screen.clock().secondsSince1970();
  const auto active = state.activeBlocksAsShown(shown, now);

  const auto facts = m_screen.enforcementFacts();
  const auto rows = BlockingViewModel::makeRows(shown, state.states, active, now);
  std::vector<BlockListLine> lines;
  auto ruleLine = [&](BlockListLine::Kind kind, QString key, const BlockingRuleRow& row, int gap) {
    const auto& target = row.rule.target;
    BlockListLine line;
    line.kind = kind;
    line.key = std::move(key);
    line.ruleId = q(row.rule.id.text());
    line.title = q(displayLabel(row.rule));
    line.text = q(ruleStatusText(row.rule, facts));
    line.limit = q(ruleLimitText(row.rule, facts));
    const auto badge = ruleBadge(row.rule, facts);
    line.badge = q(std::string(rawValue(badge)));
    line.badgeText = q(std::string(badgeText(badge)));
    line.isWebsite = target.type == BlockTargetType::domain;
    if (line.isWebsite) line.host = q(websiteHost(target.value));
    line.isOn = row.rule.enabled;
    line.topGap = gap;
    return line;
  };
  for (const auto& item : blockListItems(listedRows(rows))) {
    const int gap = lines.empty() ? 0 : 12;
    if (item.kind == BlockListItem::Kind::single) {
      lines.push_back(ruleLine(BlockListLine::Kind::single, q(item.id), *item.row, gap));
      continue;
    }
    const auto& group = *item.group;
    const QString groupId = q(group.id);
    const bool expanded = !m_collapsedGroups.contains(groupId);
    BlockListLine header;
    if (group.parent) {
      header = ruleLine(BlockListLine::Kind::parent, q(item.id), *group.parent, gap);
    } else {
      header.kind = BlockListLine::Kind::summary;
      header.key = q(item.id);
      header.title = groupId;
      header.text =
          QStringLiteral("Subdomain and path-specific blocks for ") + groupId + QStringLiteral(".");
      const auto badge = groupStateSummary(group, facts);
      header.badge = q(std::string(rawValue(badge)));
      header.badgeText = q(std::string(badgeText(badge)));
      header.isWebsite = true;
      header.host = groupId;
      header.topGap = gap;
    }
    header.groupId = groupId;
    header.nestedCount = static_cast<int>(group.children.size());
    header.isExpanded = expanded;
    lines.push_back(std::move(header));
    if (!expanded) continue;
    for (std::size_t i = 0; i < group.children.size(); ++i) {
      const auto& child = group.children[i];
      auto line = ruleLine(BlockListLine::Kind::nested,
                           QStringLiteral("nested-") + q(child.rule.id.text()), child, 8);
      line.title = q(nestedRowTitle(child, group));
      line.groupId = groupId;
      line.isFirstNested = i == 0;
      line.isLastNested = i + 1 == group.children.size();
      lines.push_back(std::move(line));
    }
  }
  m_blockList.setLines(std::move(lines));
  Q_EMIT listChanged();
}

}  // namespace kelvra
