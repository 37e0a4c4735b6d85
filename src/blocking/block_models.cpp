#include "blocking/block_models.h"

#include <cmath>
#include <functional>

#include "blocking/block_target_rules.h"
#include "blocking/internal/text.h"

namespace kelvra {
namespace {

template <typename Enum, std::size_t N>
std::optional<Enum> fromRaw(std::string_view raw, const std::array<Enum, N>& all) {
  for (Enum value : all) {
    if (rawValue(value) == raw) return value;
  }
  return std::nullopt;
}

constexpr std::array kTargetTypes{BlockTargetType::domain, BlockTargetType::app,
                                  BlockTargetType::category};
constexpr std::array kDecayBehaviors{BlockDecayBehavior::none, BlockDecayBehavior::resetAfterIdle,
                                     BlockDecayBehavior::stepDownAfterIdle};
constexpr std::array kEnforcementModes{BlockEnforcementMode::monitorOnly,
                                       BlockEnforcementMode::domainNetwork,
                                       BlockEnforcementMode::appFocus};
constexpr std::array kAuditKinds{
    BlockAuditEventKind::ruleCreated,       BlockAuditEventKind::ruleUpdated,
    BlockAuditEventKind::ruleDeleted,       BlockAuditEventKind::stateUpdated,
    BlockAuditEventKind::corruptRowSkipped, BlockAuditEventKind::accessObserved,
    BlockAuditEventKind::ruleMatched,       BlockAuditEventKind::blockStarted,
    BlockAuditEventKind::blockDenied,       BlockAuditEventKind::blockExpired,
};

class BlockJsonError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

template <typename Enum>
Enum enumFromJson(const nlohmann::json& json, const char* key,
                  std::optional<Enum> (*parse)(std::string_view)) {
  const auto raw = json.at(key).get<std::string>();
  if (auto value = parse(raw)) return *value;
  throw BlockJsonError(std::string("Unknown value for ") + key);
}

BlockUuid uuidFromJson(const nlohmann::json& json, const char* key) {
  if (auto id = BlockUuid::parse(json.at(key).get<std::string>())) return *id;
  throw BlockJsonError(std::string("Invalid identifier for ") + key);
}

std::optional<double> optionalDouble(const nlohmann::json& json, const char* key) {
  const auto it = json.find(key);
  if (it == json.end() || it->is_null()) return std::nullopt;
  return it->get<double>();
}

std::optional<BlockUuid> optionalUuid(const nlohmann::json& json, const char* key) {
  const auto it = json.find(key);
  if (it == json.end() || it->is_null()) return std::nullopt;
  return uuidFromJson(json, key);
}

double requiredNumber(const nlohmann::json& json, const char* key) {
  const auto& value = json.at(key);
  if (!value.is_number()) throw BlockJsonError(std::string("Expected a number for ") + key);
  return value.get<double>();
}

}  // namespace

std::string_view rawValue(BlockTargetType type) {
  switch (type) {
    case BlockTargetType::domain:
      return "domain";
    case BlockTargetType::app:
      return "app";
    case BlockTargetType::category:
      return "category";
  }
  return "domain";
}

std::string_view rawValue(BlockDecayBehavior behavior) {
  switch (behavior) {
    case BlockDecayBehavior::none:
      return "none";
    case BlockDecayBehavior::resetAfterIdle:
      return "resetAfterIdle";
    case BlockDecayBehavior::stepDownAfterIdle:
      return "stepDownAfterIdle";
  }
  return "none";
}

std::string_view rawValue(BlockEnforcementMode mode) {
  switch (mode) {
    case BlockEnforcementMode::monitorOnly:
      return "monitorOnly";
    case BlockEnforcementMode::domainNetwork:
      return "domainNetwork";
    case BlockEnforcementMode::appFocus:
      return "appFocus";
  }
  return "monitorOnly";
}

std::string_view rawValue(BlockAuditEventKind kind) {
  switch (kind) {
    case BlockAuditEventKind::ruleCreated:
      return "ruleCreated";
    case BlockAuditEventKind::ruleUpdated:
      return "ruleUpdated";
    case BlockAuditEventKind::ruleDeleted:
      return "ruleDeleted";
    case BlockAuditEventKind::stateUpdated:
      return "stateUpdated";
    case BlockAuditEventKind::corruptRowSkipped:
      return "corruptRowSkipped";
    case BlockAuditEventKind::accessObserved:
      return "accessObserved";
    case BlockAuditEventKind::ruleMatched:
      return "ruleMatched";
    case BlockAuditEventKind::blockStarted:
      return "blockStarted";
    case BlockAuditEventKind::blockDenied:
      return "blockDenied";
    case BlockAuditEventKind::blockExpired:
      return "blockExpired";
  }
  return "accessObserved";
}

std::optional<BlockTargetType> blockTargetTypeFromRaw(std::string_view raw) {
  return fromRaw(raw, kTargetTypes);
}
std::optional<BlockDecayBehavior> blockDecayBehaviorFromRaw(std::string_view raw) {
  return fromRaw(raw, kDecayBehaviors);
}
std::optional<BlockEnforcementMode> blockEnforcementModeFromRaw(std::string_view raw) {
  return fromRaw(raw, kEnforcementModes);
}
std::optional<BlockAuditEventKind> blockAuditEventKindFromRaw(std::string_view raw) {
  return fromRaw(raw, kAuditKinds);
}

std::string_view label(BlockTargetType type) {
  switch (type) {
    case BlockTargetType::domain:
      return "Website";
    case BlockTargetType::app:
      return "App";
    case BlockTargetType::category:
      return "Category";
  }
  return "Website";
}

std::size_t BlockTargetHash::operator()(const BlockTarget& target) const {
  return std::hash<std::string>{}(target.value) * 31 + static_cast<std::size_t>(target.type);
}

BlockRuleValidationError BlockRuleValidationError::emptyTarget(BlockTargetType type) {
  return BlockRuleValidationError(
      Kind::emptyTarget, type, {},
      "A blocking target for " + std::string(label(type)) + " cannot be empty.");
}

BlockRuleValidationError BlockRuleValidationError::invalidDomain(std::string input) {
  std::string description = input + " is not a valid domain or website URL.";
  return BlockRuleValidationError(Kind::invalidDomain, BlockTargetType::domain, std::move(input),
                                  description);
}

BlockRuleValidationError BlockRuleValidationError::invalidPolicy(std::string message) {
  const std::string description = message;
  return BlockRuleValidationError(Kind::invalidPolicy, BlockTargetType::domain, std::move(message),
                                  description);
}

BlockTarget::Normalized BlockTarget::normalizedValue(std::string_view text, BlockTargetType type) {
  switch (type) {
    case BlockTargetType::domain:
      return {normalizeWebsiteTarget(text).value(), std::nullopt};
    case BlockTargetType::app: {
      auto trimmed = trimmedNonEmpty(text);
      if (!trimmed) throw BlockRuleValidationError::emptyTarget(type);
      // An identifier with a point is a reverse-DNS or desktop-file id and
      // compares without case; a plain name keeps its case.
      std::string value =
          trimmed->find('.') != std::string::npos ? internal::lowercased(*trimmed) : *trimmed;
      return {std::move(value), *trimmed};
    }
    case BlockTargetType::category: {
      auto joined = trimmedNonEmpty(internal::joinWhiteSpaceRuns(text));
      if (!joined) throw BlockRuleValidationError::emptyTarget(type);
      return {internal::lowercased(*joined), *joined};
    }
  }
  throw BlockRuleValidationError::emptyTarget(type);
}

BlockTarget BlockTarget::make(BlockTargetType type, std::string_view text,
                              const std::optional<std::string>& displayName) {
  auto normalized = normalizedValue(text, type);
  BlockTarget target{type, std::move(normalized.value), std::nullopt};
  if (displayName) target.displayName = trimmedNonEmpty(*displayName);
  if (!target.displayName) target.displayName = std::move(normalized.suggestedDisplayName);
  return target;
}

const BlockPolicy& BlockPolicy::defaultPolicy() {
  static const BlockPolicy policy = [] {
    BlockPolicy value;
    value.validate();
    return value;
  }();
  return policy;
}

void BlockPolicy::validate() const {
  // Written as "not (good)" so that a NaN fails every check.
  if (!(baseDurationSeconds > 0)) {
    throw BlockRuleValidationError::invalidPolicy("Base block duration must be greater than zero.");
  }
  if (!(multiplier >= 1.0))
    throw BlockRuleValidationError::invalidPolicy("Block multiplier must be at least 1.0.");
  if (!(maxDurationSeconds >= baseDurationSeconds)) {
    throw BlockRuleValidationError::invalidPolicy(
        "Maximum block duration must be at least the base duration.");
  }
  if (!(gracePeriodSeconds >= 0) || !(minimumSessionSeconds >= 0)) {
    throw BlockRuleValidationError::invalidPolicy(
        "Grace period and minimum session duration cannot be negative.");
  }
  if (decayBehavior != BlockDecayBehavior::none &&
      !(decayIntervalSeconds && *decayIntervalSeconds > 0)) {
    throw BlockRuleValidationError::invalidPolicy(
        "Decay interval must be greater than zero when decay is enabled.");
  }
}

bool isIndefiniteBlockEnd(std::optional<double> date) {
  return date && *date >= indefiniteBlockEndDate - 1;
}

nlohmann::json toJson(const BlockTarget& target) {
  nlohmann::json json = {{"type", rawValue(target.type)}, {"value", target.value}};
  if (target.displayName) json["displayName"] = *target.displayName;
  return json;
}

nlohmann::json toJson(const BlockPolicy& policy) {
  nlohmann::json json = {
      {"baseDurationSeconds", policy.baseDurationSeconds},
      {"multiplier", policy.multiplier},
      {"maxDurationSeconds", policy.maxDurationSeconds},
      {"decayBehavior", rawValue(policy.decayBehavior)},
      {"gracePeriodSeconds", policy.gracePeriodSeconds},
      {"minimumSessionSeconds", policy.minimumSessionSeconds},
  };
  if (policy.decayIntervalSeconds) json["decayIntervalSeconds"] = *policy.decayIntervalSeconds;
  return json;
}

nlohmann::json toJson(const BlockRule& rule) {
  return {{"id", rule.id.text()},
          {"target", toJson(rule.target)},
          {"policy", toJson(rule.policy)},
          {"enabled", rule.enabled},
          {"enforcementMode", rawValue(rule.enforcementMode)},
          {"priority", rule.priority},
          {"createdAt", rule.createdAt},
          {"updatedAt", rule.updatedAt}};
}

nlohmann::json toJson(const BlockState& state) {
  nlohmann::json json = {{"target", toJson(state.target)},
                         {"strikeCount", state.strikeCount},
                         {"updatedAt", state.updatedAt}};
  if (state.ruleID) json["ruleID"] = state.ruleID->text();
  if (state.blockedUntil) json["blockedUntil"] = *state.blockedUntil;
  if (state.lastAllowedAt) json["lastAllowedAt"] = *state.lastAllowedAt;
  if (state.lastBlockedAt) json["lastBlockedAt"] = *state.lastBlockedAt;
  return json;
}

nlohmann::json toJson(const BlockAuditEvent& event) {
  nlohmann::json json = {{"id", event.id.text()},
                         {"timestamp", event.timestamp},
                         {"kind", rawValue(event.kind)},
                         {"message", event.message},
                         {"metadata", event.metadata}};
  if (event.target) json["target"] = toJson(*event.target);
  if (event.ruleID) json["ruleID"] = event.ruleID->text();
  return json;
}

BlockTarget blockTargetFromJson(const nlohmann::json& json) {
  BlockTarget target;
  target.type = enumFromJson(json, "type", &blockTargetTypeFromRaw);
  target.value = json.at("value").get<std::string>();
  if (auto it = json.find("displayName"); it != json.end() && !it->is_null()) {
    target.displayName = it->get<std::string>();
  }
  return target;
}

BlockPolicy blockPolicyFromJson(const nlohmann::json& json) {
  BlockPolicy policy;
  policy.baseDurationSeconds = requiredNumber(json, "baseDurationSeconds");
  policy.multiplier = requiredNumber(json, "multiplier");
  policy.maxDurationSeconds = requiredNumber(json, "maxDurationSeconds");
  policy.decayBehavior = enumFromJson(json, "decayBehavior", &blockDecayBehaviorFromRaw);
  if (auto it = json.find("decayIntervalSeconds"); it != json.end() && !it->is_null()) {
    if (!it->is_number()) throw BlockJsonError("Expected a number for decayIntervalSeconds");
    policy.decayIntervalSeconds = it->get<double>();
  }
  policy.gracePeriodSeconds = requiredNumber(json, "gracePeriodSeconds");
  policy.minimumSessionSeconds = requiredNumber(json, "minimumSessionSeconds");
  return policy;
}

BlockRule blockRuleFromJson(const nlohmann::json& json) {
  BlockRule rule;
  rule.id = uuidFromJson(json, "id");
  rule.target = blockTargetFromJson(json.at("target"));
  rule.policy = blockPolicyFromJson(json.at("policy"));
  rule.enabled = json.at("enabled").get<bool>();
  rule.enforcementMode = enumFromJson(json, "enforcementMode", &blockEnforcementModeFromRaw);
  rule.priority = json.at("priority").get<std::int32_t>();
  rule.createdAt = requiredNumber(json, "createdAt");
  rule.updatedAt = requiredNumber(json, "updatedAt");
  return rule;
}

BlockState blockStateFromJson(const nlohmann::json& json) {
  BlockState state;
  state.target = blockTargetFromJson(json.at("target"));
  state.ruleID = optionalUuid(json, "ruleID");
  state.strikeCount = json.at("strikeCount").get<std::int32_t>();
  state.blockedUntil = optionalDouble(json, "blockedUntil");
  state.lastAllowedAt = optionalDouble(json, "lastAllowedAt");
  state.lastBlockedAt = optionalDouble(json, "lastBlockedAt");
  state.updatedAt = requiredNumber(json, "updatedAt");
  return state;
}

BlockAuditEvent blockAuditEventFromJson(const nlohmann::json& json) {
  BlockAuditEvent event;
  event.id = uuidFromJson(json, "id");
  event.timestamp = requiredNumber(json, "timestamp");
  event.kind = enumFromJson(json, "kind", &blockAuditEventKindFromRaw);
  if (auto it = json.find("target"); it != json.end() && !it->is_null())
    event.target = blockTargetFromJson(*it);
  event.ruleID = optionalUuid(json, "ruleID");
  event.message = json.at("message").get<std::string>();
  event.metadata = json.at("metadata").get<std::map<std::string, std::string>>();
  return event;
}

}  // namespace kelvra
