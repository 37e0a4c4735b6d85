#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "base/preferences.h"
#include "blocking/block_policy_engine.h"

namespace kelvra {

// One finished application session as the tracker recorded it.
struct AppBlockingSession {
  std::string appIdentifier;  // desktop-file id, or the window class without one
  double startedAt = 0;       // seconds since 1970
  double durationSeconds = 0;
  // The category when the caller already knows it; otherwise the resolver's
  // lookups find it.
  std::optional<std::string> category;
};

// Turns a session into an access event: the app target plus, when the app
// has a category, the category target as a related target.
struct AppBlockingEventResolver {
  using CategoryLookup = std::function<std::optional<std::string>(const std::string& app)>;

  CategoryLookup categoryLookup;  // the user's category mapping; an error counts as no answer
  CategoryLookup fallbackCategoryLookup;          // the category the application declares
  std::set<std::string> protectedAppIdentifiers;  // the application itself
  bool allowProtectedApps = false;

  // Nothing for a blank identifier or a protected app. Throws
  // BlockRuleValidationError for a category of white space only.
  std::optional<BlockAccessEvent> resolve(const AppBlockingSession& session) const;
};

struct AppBlockingEventProcessor {
  AppBlockingEventResolver resolver;
  std::shared_ptr<const BlockPolicyEngine> engine;
  double minimumObservedSessionSeconds = 2.0;
  bool enabled = true;

  // Never throws: failures are logged and give no decision.
  std::optional<BlockPolicyDecision> process(const AppBlockingSession& session) const;
};

inline constexpr const char* kAppBlockingEventsEnabledKey = "appCategoryBlockingEventsEnabled";
inline constexpr const char* kAppBlockingAllowSelfBlockingKey =
    "appCategoryBlockingAllowSelfBlocking";
inline constexpr const char* kWebsiteAccessBlockingEventsEnabledKey =
    "websiteAccessBlockingEventsEnabled";

// The gates of the background sources: a Boolean is taken, an absent key or
// any other value counts as on.
bool isPreferenceGateOn(const PreferencesStore& preferences, const std::string& key);

}  // namespace kelvra
