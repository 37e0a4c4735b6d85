#include "blocking/app_blocking_event_processor.h"

#include <cmath>

#include "base/log.h"
#include "blocking/block_target_rules.h"

namespace kelvra {
namespace {

std::optional<std::string> ask(const AppBlockingEventResolver::CategoryLookup& lookup,
                               const std::string& app) {
  if (!lookup) return std::nullopt;
  try {
    return lookup(app);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

std::optional<BlockAccessEvent> AppBlockingEventResolver::resolve(
    const AppBlockingSession& session) const {
  const auto trimmed = trimmedNonEmpty(session.appIdentifier);
  if (!trimmed) return std::nullopt;
  const auto app = BlockTarget::normalizedValue(*trimmed, BlockTargetType::app);
  if (!allowProtectedApps && (protectedAppIdentifiers.count(app.value) != 0 ||
                              protectedAppIdentifiers.count(*trimmed) != 0)) {
    return std::nullopt;
  }

  std::optional<std::string> category = session.category;
  if (!category) category = ask(categoryLookup, *trimmed);
  if (!category) category = ask(categoryLookup, app.value);
  if (!category) category = ask(fallbackCategoryLookup, *trimmed);
  if (!category) category = ask(fallbackCategoryLookup, app.value);

  BlockAccessEvent event;
  event.target = BlockTarget{BlockTargetType::app, app.value, *trimmed};
  if (category) {
    const auto normalized = BlockTarget::normalizedValue(*category, BlockTargetType::category);
    event.relatedTargets.push_back(
        BlockTarget{BlockTargetType::category, normalized.value, normalized.suggestedDisplayName});
  }
  event.occurredAt = session.startedAt + session.durationSeconds;
  event.observedDurationSeconds = session.durationSeconds;
  return event;
}

std::optional<BlockPolicyDecision> AppBlockingEventProcessor::process(
    const AppBlockingSession& session) const {
  if (!enabled || !(session.durationSeconds >= minimumObservedSessionSeconds)) return std::nullopt;
  try {
    const auto event = resolver.resolve(session);
    if (!event) return std::nullopt;
    return engine->evaluate(*event);
  } catch (const std::exception& error) {
    logLine("AppBlockingEventDispatcher",
            std::string("Failed to process app blocking event: ") + error.what(),
            LogLevel::Warning);
    return std::nullopt;
  }
}

bool isPreferenceGateOn(const PreferencesStore& preferences, const std::string& key) {
  const auto value = preferences.jsonValue(key);
  if (value && value->is_boolean()) return value->get<bool>();
  return true;
}

}  // namespace kelvra
