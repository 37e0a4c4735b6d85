#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "blocking/block_uuid.h"

namespace kelvra {

// Dates in blocking are seconds since 1970-01-01 00:00:00 UTC as doubles: the
// form blocking-rules.db stores, and wide enough for the on/off block end in
// the year 9999 (which a nanosecond time_point cannot hold).

enum class BlockTargetType { domain, app, category };
enum class BlockDecayBehavior { none, resetAfterIdle, stepDownAfterIdle };
enum class BlockEnforcementMode { monitorOnly, domainNetwork, appFocus };
enum class BlockAuditEventKind {
  ruleCreated,
  ruleUpdated,
  ruleDeleted,
  stateUpdated,
  corruptRowSkipped,
  accessObserved,
  ruleMatched,
  blockStarted,
  blockDenied,
  blockExpired,
};

std::string_view rawValue(BlockTargetType type);
std::string_view rawValue(BlockDecayBehavior behavior);
std::string_view rawValue(BlockEnforcementMode mode);
std::string_view rawValue(BlockAuditEventKind kind);
// Exact, case-sensitive matches of the raw values.
std::optional<BlockTargetType> blockTargetTypeFromRaw(std::string_view raw);
std::optional<BlockDecayBehavior> blockDecayBehaviorFromRaw(std::string_view raw);
std::optional<BlockEnforcementMode> blockEnforcementModeFromRaw(std::string_view raw);
std::optional<BlockAuditEventKind> blockAuditEventKindFromRaw(std::string_view raw);

// "Website", "App", "Category".
std::string_view label(BlockTargetType type);

struct BlockTarget {
  BlockTargetType type = BlockTargetType::domain;
  std::string value;  // canonical, see BlockTarget::normalizedValue
  std::optional<std::string> displayName;

  struct Normalized {
    std::string value;
    std::optional<std::string> suggestedDisplayName;
  };
  // The canonical value of `text` as a target of `type`. Throws
  // BlockRuleValidationError.
  static Normalized normalizedValue(std::string_view text, BlockTargetType type);
  // A target made the one way every caller makes it: canonical value, and the
  // trimmed display name or else the suggested one.
  static BlockTarget make(BlockTargetType type, std::string_view text,
                          const std::optional<std::string>& displayName = std::nullopt);

  // Identity is the type and value; the display name never takes part.
  friend bool operator==(const BlockTarget& a, const BlockTarget& b) {
    return a.type == b.type && a.value == b.value;
  }
};

struct BlockTargetHash {
  std::size_t operator()(const BlockTarget& target) const;
};

class BlockRuleValidationError : public std::runtime_error {
 public:
  enum class Kind { emptyTarget, invalidDomain, invalidPolicy };

  static BlockRuleValidationError emptyTarget(BlockTargetType type);
  static BlockRuleValidationError invalidDomain(std::string input);
  static BlockRuleValidationError invalidPolicy(std::string message);

  Kind kind() const { return m_kind; }
  BlockTargetType targetType() const { return m_targetType; }
  // The caller's input for invalidDomain, the message for invalidPolicy.
  const std::string& payload() const { return m_payload; }
  std::string errorDescription() const { return what(); }

  friend bool operator==(const BlockRuleValidationError& a, const BlockRuleValidationError& b) {
    return a.m_kind == b.m_kind && a.m_payload == b.m_payload &&
           (a.m_kind != Kind::emptyTarget || a.m_targetType == b.m_targetType);
  }

 private:
  BlockRuleValidationError(Kind kind, BlockTargetType type, std::string payload,
                           const std::string& description)
      : std::runtime_error(description),
        m_kind(kind),
        m_targetType(type),
        m_payload(std::move(payload)) {}

  Kind m_kind;
  BlockTargetType m_targetType;
  std::string m_payload;
};

struct BlockPolicy {
  double baseDurationSeconds = 60;
  double multiplier = 2.0;
  double maxDurationSeconds = 14400;
  BlockDecayBehavior decayBehavior = BlockDecayBehavior::none;
  std::optional<double> decayIntervalSeconds;
  double gracePeriodSeconds = 0;
  double minimumSessionSeconds = 0;

  // Base 60 s, multiplier 2, maximum 4 h, no decay, no grace, no minimum.
  static const BlockPolicy& defaultPolicy();
  // Throws BlockRuleValidationError::invalidPolicy with the first failing check.
  void validate() const;

  friend bool operator==(const BlockPolicy&, const BlockPolicy&) = default;
};

struct BlockRule {
  BlockUuid id;
  BlockTarget target;
  BlockPolicy policy;
  bool enabled = true;
  BlockEnforcementMode enforcementMode = BlockEnforcementMode::monitorOnly;
  std::int32_t priority = 0;
  double createdAt = 0;
  double updatedAt = 0;

  friend bool operator==(const BlockRule& a, const BlockRule& b) {
    return a.id == b.id && a.target == b.target && a.policy == b.policy && a.enabled == b.enabled &&
           a.enforcementMode == b.enforcementMode && a.priority == b.priority &&
           a.createdAt == b.createdAt && a.updatedAt == b.updatedAt;
  }
};

struct BlockState {
  BlockTarget target;
  std::optional<BlockUuid> ruleID;
  std::int32_t strikeCount = 0;
  std::optional<double> blockedUntil;
  std::optional<double> lastAllowedAt;
  std::optional<double> lastBlockedAt;
  double updatedAt = 0;

  friend bool operator==(const BlockState& a, const BlockState& b) {
    return a.target == b.target && a.ruleID == b.ruleID && a.strikeCount == b.strikeCount &&
           a.blockedUntil == b.blockedUntil && a.lastAllowedAt == b.lastAllowedAt &&
           a.lastBlockedAt == b.lastBlockedAt && a.updatedAt == b.updatedAt;
  }
};

struct BlockAuditEvent {
  BlockUuid id;
  double timestamp = 0;
  BlockAuditEventKind kind = BlockAuditEventKind::accessObserved;
  std::optional<BlockTarget> target;
  std::optional<BlockUuid> ruleID;
  std::string message;
  std::map<std::string, std::string> metadata;

  friend bool operator==(const BlockAuditEvent&, const BlockAuditEvent&) = default;
};

// 9999-12-31 23:59:59 UTC, the end of every on/off block.
inline constexpr double indefiniteBlockEndDate = 253402300799.0;
bool isIndefiniteBlockEnd(std::optional<double> date);

// JSON object forms. Optional fields are left out when absent; a missing or
// mistyped required key throws nlohmann::json::exception; decoding normalises
// nothing. Dates are numbers of seconds since 1970, ids their text.
nlohmann::json toJson(const BlockTarget& target);
nlohmann::json toJson(const BlockPolicy& policy);
nlohmann::json toJson(const BlockRule& rule);
nlohmann::json toJson(const BlockState& state);
nlohmann::json toJson(const BlockAuditEvent& event);
BlockTarget blockTargetFromJson(const nlohmann::json& json);
BlockPolicy blockPolicyFromJson(const nlohmann::json& json);
BlockRule blockRuleFromJson(const nlohmann::json& json);
BlockState blockStateFromJson(const nlohmann::json& json);
BlockAuditEvent blockAuditEventFromJson(const nlohmann::json& json);

}  // namespace kelvra
