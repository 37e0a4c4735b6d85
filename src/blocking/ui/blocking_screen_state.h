#pragma once

#include <QString>
#include <QtGlobal>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "blocking/block_models.h"
#include "blocking/block_policy_engine.h"
#include "blocking/enforcement/domain_block_helper.h"
#include "blocking/enforcement/domain_block_reserved_names.h"

namespace kelvra {

// What the blocking screen's panes share: the store as last read and the
// changes shown before their results. `BlockingScreenModel` owns it and
// takes in what the store says; the panes read it and record the switches
// and deletes they show before their results.
struct BlockingScreenState {
  // A switch or delete shown before its result: the value the user asked for.
  struct PendingChange {
    quint64 ticket = 0;
    std::optional<bool> enabled;  // a switch
    bool deleted = false;
  };

  bool hasLoaded = false;
  std::vector<BlockRule> rules;
  std::vector<BlockState> states;
  std::vector<ActiveBlock> activeBlocks;
  DomainBlockHelperStatus helperStatus = DomainBlockHelperStatus::unavailable();
  // The names whole-site blocks leave out (the computer uses them itself).
  DomainBlockReservedNames reservedNames;
  std::map<QString, PendingChange> pending;  // by rule id
  quint64 nextTicket = 0;

  // The rules as the pending changes will leave them: deletions gone,
  // switches at the value asked for.
  std::vector<BlockRule> rulesAsShown() const;
  // The blocks in force as the pending switches will leave them.
  std::vector<ActiveBlock> activeBlocksAsShown(const std::vector<BlockRule>& shown,
                                               double now) const;
  const BlockRule* ruleById(const QString& ruleId) const;
  // Shows a switch to `enabled`, or a deletion (none), until its result
  // arrives; the ticket returned settles it.
  quint64 markPending(const QString& ruleId, std::optional<bool> enabled);
  // Forgets a change once its own result has arrived (a newer one for the
  // same rule stays).
  void settle(const QString& ruleId, quint64 ticket);
};

}  // namespace kelvra
