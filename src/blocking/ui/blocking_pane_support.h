#pragma once

// What the blocking screen's view model and its panes share in their sources.

#include <QString>
#include <string>

#include "blocking/block_models.h"
#include "blocking/block_target_rules.h"

namespace kelvra::blocking_panes {

inline QString q(const std::string& text) {
  return QString::fromStdString(text);
}

// A whole-site website block: the changes that reach the hosts file.
inline bool reachesHostsFile(const BlockTarget& target) {
  return target.type == BlockTargetType::domain && !isWebsitePathTarget(target.type, target.value);
}

}  // namespace kelvra::blocking_panes
