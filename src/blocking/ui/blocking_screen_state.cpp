#include "blocking/ui/blocking_screen_state.h"

#include <algorithm>

#include "blocking/block_uuid.h"
#include "blocking/manual_block_states.h"

namespace kelvra {

std::vector<BlockRule> BlockingScreenState::rulesAsShown() const {
  std::vector<BlockRule> shown;
  shown.reserve(rules.size());
  for (const auto& rule : rules) {
    const auto change = pending.find(QString::fromStdString(rule.id.text()));
    if (change == pending.end()) {
      shown.push_back(rule);
      continue;
    }
    if (change->second.deleted) continue;
    shown.push_back(rule);
    if (change->second.enabled) shown.back().enabled = *change->second.enabled;
  }
  return shown;
}

std::vector<ActiveBlock> BlockingScreenState::activeBlocksAsShown(
    const std::vector<BlockRule>& shown, double now) const {
  std::vector<ActiveBlock> active;
  for (const auto& block : activeBlocks) {
    const auto rule = std::find_if(shown.begin(), shown.end(), [&](const BlockRule& r) {
      return r.target == block.state.target;
    });
    if (rule != shown.end() && !rule->enabled) continue;
    active.push_back(block);
  }
  for (const auto& rule : shown) {
    const auto change = pending.find(QString::fromStdString(rule.id.text()));
    if (change == pending.end() || !change->second.enabled || !*change->second.enabled) continue;
    ActiveBlock block;
    block.rule = rule;
    block.state = manualBlockState(rule, std::nullopt, now);
    block.effectiveBlockedUntil = indefiniteBlockEndDate;
    block.remainingSeconds = indefiniteBlockEndDate - now;
    active.push_back(std::move(block));
  }
  return active;
}

const BlockRule* BlockingScreenState::ruleById(const QString& ruleId) const {
  const auto id = BlockUuid::parse(ruleId.toStdString());
  if (!id) return nullptr;
  const auto found = std::find_if(rules.begin(), rules.end(),
                                  [&](const BlockRule& rule) { return rule.id == *id; });
  return found == rules.end() ? nullptr : &*found;
}

quint64 BlockingScreenState::markPending(const QString& ruleId, std::optional<bool> enabled) {
  const quint64 ticket = ++nextTicket;
  pending[ruleId] = PendingChange{ticket, enabled, !enabled};
  return ticket;
}

void BlockingScreenState::settle(const QString& ruleId, quint64 ticket) {
  const auto change = pending.find(ruleId);
  if (change != pending.end() && change->second.ticket == ticket) pending.erase(change);
}

}  // namespace kelvra
