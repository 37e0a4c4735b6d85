#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "base/clock.h"
#include "base/preferences.h"
#include "base/qt/executors.h"
#include "blocking/app_blocking_event_processor.h"

namespace kelvra {

// The tracker's entry into blocking: one call per finished session, on the
// tracker's queue. Does no database or category work there: it reads the
// preference gate, checks the length and hands the session to the blocking
// queue, where it is resolved and evaluated. Nothing flows back.
class AppBlockingEventDispatcher {
 public:
  struct Dependencies {
    std::shared_ptr<PreferencesStore> preferences;
    // Called per session, so preference changes apply from the next one.
    std::function<AppBlockingEventResolver()> resolverFactory;
    std::function<std::shared_ptr<const BlockPolicyEngine>()> engineFactory;
    // The one serial queue every policy evaluation runs on.
    std::shared_ptr<SerialQueue> queue;
    double minimumObservedSessionSeconds = 2.0;
  };

  explicit AppBlockingEventDispatcher(Dependencies dependencies);

  // Never fails; returns once the work is queued (or dropped).
  void dispatch(const AppBlockingSession& session);
  void dispatch(const std::string& appIdentifier, double startedAt, double durationSeconds);
  void dispatch(const std::string& appIdentifier, Clock::TimePoint startedAt,
                double durationSeconds);

  bool isBlockingEventsEnabled() const;

 private:
  Dependencies m_deps;
};

// The resolver the application uses: the category lookups it is given, its
// own identifiers protected unless "appCategoryBlockingAllowSelfBlocking".
AppBlockingEventResolver makeAppBlockingEventResolver(
    const PreferencesStore& preferences, AppBlockingEventResolver::CategoryLookup categoryLookup,
    AppBlockingEventResolver::CategoryLookup fallbackLookup,
    std::set<std::string> ownAppIdentifiers);

}  // namespace kelvra
