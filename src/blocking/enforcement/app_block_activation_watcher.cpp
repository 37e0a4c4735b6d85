#include "blocking/enforcement/app_block_activation_watcher.h"

#include <cmath>

#include "base/data_access.h"

namespace kelvra {

std::uint64_t FakeFrontApplicationSource::subscribe(Handler handler) {
  m_handler = std::move(handler);
  return ++m_token;
}

void FakeFrontApplicationSource::unsubscribe(std::uint64_t token) {
  if (token == m_token) m_handler = nullptr;
}

void FakeFrontApplicationSource::activate(const FrontApplication& app) {
  front = app;
  if (m_handler) m_handler(app);
}

void AppBlockActivationWatcher::start() {
  if (m_token) return;
  m_token = m_source.subscribe([this](const FrontApplication& app) { handleActivation(app); });
  if (const auto front = m_source.currentFrontApplication()) handleActivation(*front);
}

void AppBlockActivationWatcher::stop() {
  if (!m_token) return;
  m_source.unsubscribe(*m_token);
  m_token.reset();
}

void AppBlockActivationWatcher::reevaluateFrontApplication() {
  if (!m_token) return;
  if (const auto front = m_source.currentFrontApplication()) handleActivation(*front);
}

void AppBlockActivationWatcher::handleActivation(const FrontApplication& app) {
  const std::string identifier = app.identifier.value_or(app.name.value_or(""));
  std::optional<std::string_view> name;
  if (app.name) name = *app.name;
  // Activations come from the desktop, outside any caller's data scope.
  DataAccessContext::withScope(DataAccessScope::background("app-block-enforcement"), [&] {
    auto candidate = AppBlockCandidate::make(identifier, name, app.processIdentifier);
    candidate.windowClassNames = app.windowClassNames;
    m_enforcer.evaluateFrontmostApp(candidate);
  });
}

std::string appBlockCountdownText(double remainingSeconds) {
  const double rounded = std::ceil(remainingSeconds);
  const long long r = rounded > 0 ? static_cast<long long>(rounded) : 0;
  if (r >= 60) return std::to_string(r / 60) + "m " + std::to_string(r % 60) + "s";
  return std::to_string(r) + "s";
}

AppBlockNoticeTexts appBlockNoticeTexts(const AppBlockCandidate& app, const AppBlockMatch& match,
                                        double blockedUntil, AppBlockEnforcementAction action,
                                        double now,
                                        const std::function<std::string(double)>& shortTime,
                                        std::optional<bool> actionPerformed,
                                        AppBlockHidePlace place) {
  const std::string appName =
      app.displayName && !app.displayName->empty() ? *app.displayName : app.identifier;
  const std::optional<std::string> category =
      match.kind == AppBlockMatchKind::category ? match.category : std::nullopt;
  std::string sentence;
  switch (action) {
    case AppBlockEnforcementAction::showCountdownAndHide:
    case AppBlockEnforcementAction::hide:
      // sway has no minimised state: say where the app is and that it returns.
      sentence = place == AppBlockHidePlace::scratchpad
                     ? "kelvra moved the app to the scratchpad so you can switch to something "
                       "else. It comes back when the block ends."
                     : "kelvra hid the app so you can switch to something else.";
      break;
    case AppBlockEnforcementAction::terminate: sentence = "kelvra requested the app to quit."; break;
    case AppBlockEnforcementAction::notifyOnly: sentence = "kelvra is only showing this reminder."; break;
  }
  if (actionPerformed == false) {
    switch (action) {
      case AppBlockEnforcementAction::showCountdownAndHide:
      case AppBlockEnforcementAction::hide:
        sentence = "kelvra could not hide the app. Switch to something else yourself.";
        break;
      case AppBlockEnforcementAction::terminate:
        sentence = "kelvra could not ask the app to quit. Close it yourself.";
        break;
      case AppBlockEnforcementAction::notifyOnly: break;
    }
  }
  AppBlockNoticeTexts texts;
  if (isIndefiniteBlockEnd(blockedUntil)) {
    const std::string reason = category ? " because its " + *category + " category block is on"
                                        : " because its block is on";
    texts.message = appName + " is blocked";
    texts.detail = "You opened " + appName + reason +
                   ". Turn the block off in kelvra to use it again. " + sentence;
    return texts;
  }
  const std::string reason = category ? " because its " + *category + " category is cooling down"
                                      : " because it is cooling down";
  texts.message = appName + " is blocked for " + appBlockCountdownText(blockedUntil - now);
  texts.detail = "You opened " + appName + reason + ". It will become available at " +
                 (shortTime ? shortTime(blockedUntil) : std::string()) + ". " + sentence;
  return texts;
}

}  // namespace kelvra
