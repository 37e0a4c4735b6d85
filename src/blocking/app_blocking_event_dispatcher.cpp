#include "blocking/app_blocking_event_dispatcher.h"

namespace kelvra {

AppBlockingEventDispatcher::AppBlockingEventDispatcher(Dependencies dependencies)
    : m_deps(std::move(dependencies)) {}

bool AppBlockingEventDispatcher::isBlockingEventsEnabled() const {
  return isPreferenceGateOn(*m_deps.preferences, kAppBlockingEventsEnabledKey);
}

void AppBlockingEventDispatcher::dispatch(const std::string& appIdentifier, double startedAt,
                                          double durationSeconds) {
  dispatch(AppBlockingSession{appIdentifier, startedAt, durationSeconds, std::nullopt});
}

void AppBlockingEventDispatcher::dispatch(const std::string& appIdentifier,
                                          Clock::TimePoint startedAt, double durationSeconds) {
  dispatch(appIdentifier, secondsFromTimePoint(startedAt), durationSeconds);
}

void AppBlockingEventDispatcher::dispatch(const AppBlockingSession& session) {
  if (!isBlockingEventsEnabled()) return;
  // Written so that a NaN length fails too.
  if (!(session.durationSeconds >= m_deps.minimumObservedSessionSeconds)) return;
  AppBlockingEventProcessor processor{m_deps.resolverFactory(), m_deps.engineFactory(),
                                      m_deps.minimumObservedSessionSeconds, true};
  m_deps.queue->submit([processor = std::move(processor), session] {
    DataAccessContext::withScope(DataAccessScope::background("app-blocking-events"),
                                 [&] { processor.process(session); });
  });
}

AppBlockingEventResolver makeAppBlockingEventResolver(
    const PreferencesStore& preferences, AppBlockingEventResolver::CategoryLookup categoryLookup,
    AppBlockingEventResolver::CategoryLookup fallbackLookup,
    std::set<std::string> ownAppIdentifiers) {
  AppBlockingEventResolver resolver;
  resolver.categoryLookup = std::move(categoryLookup);
  resolver.fallbackCategoryLookup = std::move(fallbackLookup);
  resolver.protectedAppIdentifiers = std::move(ownAppIdentifiers);
  resolver.allowProtectedApps =
      preferences.boolValue(kAppBlockingAllowSelfBlockingKey).value_or(false);
  return resolver;
}

}  // namespace kelvra
