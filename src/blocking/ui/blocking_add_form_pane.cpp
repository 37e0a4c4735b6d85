#include "blocking/ui/blocking_add_form_pane.h"

#include <QStringList>

#include "blocking/block_target_rules.h"
#include "blocking/enforcement/app_block_enforcer.h"
#include "blocking/ui/blocking_pane_support.h"
#include "blocking/ui/blocking_screen_model.h"

namespace kelvra {

using blocking_panes::q;
using blocking_panes::reachesHostsFile;

BlockingAddFormPane::BlockingAddFormPane(BlockingScreenModel& screen)
    : QObject(&screen), m_screen(screen) {
  m_formCheck.setSingleShot(true);
  m_formCheck.setInterval(kFormCheckDelayMs);
  connect(&m_formCheck, &QTimer::timeout, this, &BlockingAddFormPane::runFormCheck);
  connect(&screen, &BlockingScreenModel::environmentReset, this, &BlockingAddFormPane::reset);
  connect(&screen, &BlockingScreenModel::stateChanged, this, &BlockingAddFormPane::typeNoteChanged);
  connect(this, &BlockingAddFormPane::formChanged, this, &BlockingAddFormPane::typeNoteChanged);
}

void BlockingAddFormPane::reset() {
  // The fields keep what was typed.
  m_isAdding = false;
  m_pathNoticeMessage.clear();
  runFormCheck();
  Q_EMIT formChanged();
  Q_EMIT pathNoticeChanged();
}

QString BlockingAddFormPane::targetType() const {
  return q(std::string(rawValue(m_targetType)));
}

void BlockingAddFormPane::inputChanged(bool valueOrType) {
  // The store refused that value as that type; this is another.
  if (valueOrType && !m_addError.isEmpty()) {
    if (m_screen.errorMessage() == m_addError) m_screen.setErrorMessage({});
    m_addError.clear();
  }
  Q_EMIT formChanged();
  Q_EMIT formCheckChanged();
}

void BlockingAddFormPane::setTargetType(const QString& type) {
  const auto parsed = blockTargetTypeFromRaw(type.toStdString());
  if (!parsed || *parsed == BlockTargetType::category || *parsed == m_targetType) return;
  m_targetType = *parsed;
  inputChanged(true);
  runFormCheck();
}

void BlockingAddFormPane::editTargetValue(const QString& text) {
  if (text == m_targetValue) return;
  m_targetValue = text;
  inputChanged(true);
  if (text.trimmed().isEmpty()) {
    runFormCheck();
  } else {
    m_formCheck.start();
  }
}

void BlockingAddFormPane::editDisplayName(const QString& text) {
  if (text == m_displayName) return;
  m_displayName = text;
  inputChanged(false);
  m_formCheck.start();
}

void BlockingAddFormPane::pickSuggestion(const QString& appId) {
  m_targetValue = appId;
  inputChanged(true);
  runFormCheck();
}

QString BlockingAddFormPane::valueError() const {
  const bool current = m_checkedType == m_targetType && m_checkedValue == m_targetValue;
  return current ? q(m_check.error) : QString();
}

QString BlockingAddFormPane::nameError() const {
  return m_checkedName == m_displayName ? q(m_check.nameError) : QString();
}

QString BlockingAddFormPane::valueCaption() const {
  switch (m_targetType) {
    case BlockTargetType::domain:
      return QStringLiteral("example.com or example.com/path");
    case BlockTargetType::app:
      return QStringLiteral("App ID or app name");
    case BlockTargetType::category:
      return QStringLiteral("Category name");
  }
  return {};
}

bool BlockingAddFormPane::canAdd() const {
  return !m_isAdding && !m_targetValue.trimmed().isEmpty() && !fieldHintIsError();
}

QString BlockingAddFormPane::fieldHint() const {
  if (fieldHintIsError()) {
    QStringList errors;
    for (const QString& error : {valueError(), nameError()}) {
      if (!error.isEmpty()) errors.push_back(error);
    }
    return errors.join(QLatin1Char(' '));
  }
  return q(m_check.note);
}

QStringList BlockingAddFormPane::typeNotes() const {
  return {typeNoteFor(BlockTargetType::domain), typeNoteFor(BlockTargetType::app)};
}

QString BlockingAddFormPane::typeNoteFor(BlockTargetType type) const {
  const auto& facts = m_screen.enforcementFacts();
  if (type == BlockTargetType::domain) {
    if (facts.browserTabsScriptable) return {};
    return QStringLiteral(
        "A block with a path (example.com/videos) is enforced in browsers connected through the "
        "browser bridge, and none is connected now. Set it up in Settings, Web Browsers, or block "
        "the whole site.");
  }
  switch (facts.appReach) {
    case AppBlockReach::everyApp:
      return {};
    case AppBlockReach::xwaylandAppsOnly:
      return QStringLiteral(
          "On this Wayland desktop kelvra sees only apps that run through XWayland: a native "
          "Wayland app is not blocked. Settings, Window Tracking, says what it needs.");
    case AppBlockReach::none:
      return QStringLiteral(
          "kelvra cannot see which app is in front on this desktop, so an app block is saved but "
          "not enforced. Settings, Window Tracking, says what it needs.");
  }
  return {};
}

BlockInputContext BlockingAddFormPane::inputContext(bool withRunningApps) const {
  BlockInputContext context;
  if (withRunningApps) {
    const auto& running = m_screen.environment().blockingCapabilities.runningApps;
    if (running) context.runningApps = running();
  }
  if (ScreenContext* screen = m_screen.context()) {
    context.registry = screen->appRegistry().get();
    if (const auto& preferences = screen->preferences()) {
      context.allowProtectedApps =
          preferences->boolValue("appCategoryBlockEnforcementAllowProtectedApps").value_or(false);
    }
  }
  context.protectedAppIdentifiers = AppBlockEnforcer::defaultProtectedAppIdentifiers();
  return context;
}

void BlockingAddFormPane::runFormCheck() {
  m_formCheck.stop();
  const bool app = m_targetType == BlockTargetType::app && !m_targetValue.trimmed().isEmpty();
  const auto context = inputContext(app);
  m_check = checkBlockInput(m_targetType, m_targetValue.toStdString(), m_displayName.toStdString(),
                            context);
  m_checkedType = m_targetType;
  m_checkedValue = m_targetValue;
  m_checkedName = m_displayName;
  m_suggestions.clear();
  if (app) {
    constexpr std::size_t kLimit = 6;
    QStringList ids;
    bool picked = false;
    if (context.registry) {
      for (const auto& entry : kelvra::appSuggestions(context.registry->allEntries(),
                                                      m_targetValue.toStdString(), kLimit)) {
        picked = picked || q(entry.id) == m_targetValue.trimmed();
        m_suggestions.push_back({q(entry.id), q(entry.name), q(entry.id)});
        ids.push_back(q(entry.id));
      }
    }
    // The open windows no installed app claims, by the identity the
    // tracker records for them.
    for (const auto& running : runningAppSuggestions(context.runningApps,
                                                     m_targetValue.toStdString(), kLimit)) {
      if (static_cast<std::size_t>(m_suggestions.size()) >= kLimit) break;
      picked = picked || q(running.identifier) == m_targetValue.trimmed();
      QStringList names;
      for (const auto& name : running.windowClassNames) names.push_back(q(name));
      m_suggestions.push_back({q(running.identifier), q(running.identifier),
                               QStringLiteral("open window, no installed app (") +
                                   names.join(QStringLiteral(", ")) + QStringLiteral(")")});
    }
    // A picked suggestion needs no list below it.
    if (picked) {
      m_suggestions.clear();
      ids.clear();
    }
    ScreenContext* screen = m_screen.context();
    if (screen && screen->iconProvider() && !ids.isEmpty())
      screen->iconProvider()->prefetch(ids, 6, 40);
  }
  Q_EMIT formCheckChanged();
  // Whether "Add & block" is enabled follows the check.
  Q_EMIT formChanged();
}

void BlockingAddFormPane::addBlock() {
  if (!canAdd()) return;
  // A new try replaces what the last one said.
  if (!m_screen.errorMessage().isEmpty()) m_screen.setErrorMessage({});
  m_addError.clear();
  runFormCheck();
  // A refusal shows under its field, where it goes away as the text is
  // mended; the header is for what the store says.
  if (!m_check.isValid()) return;
  BlockingRuleDraft draft;
  draft.targetType = m_targetType;
  draft.targetValue = m_check.value;
  draft.displayName = m_check.displayName.value_or("");
  draft.enabled = true;
  draft.enforcementMode = m_targetType == BlockTargetType::domain
                              ? BlockEnforcementMode::domainNetwork
                              : BlockEnforcementMode::appFocus;
  m_isAdding = true;
  Q_EMIT formChanged();
  m_screen.submitChange(
      "saveDraft",
      [draft](BlockingViewModel& model) -> std::optional<BlockRule> {
        model.draft = draft;
        return model.saveDraft();
      },
      [this](BlockingScreenModel::ChangeOutcome& outcome) {
        m_isAdding = false;
        if (outcome.error) {
          // The form keeps what was typed.
          m_addError = q(*outcome.error);
          m_screen.setErrorMessage(m_addError);
          Q_EMIT formChanged();
          return;
        }
        const BlockTarget target = outcome.savedRule->target;
        m_screen.applyStore(outcome);
        m_targetValue.clear();
        m_displayName.clear();
        Q_EMIT formChanged();
        runFormCheck();
        if (isWebsitePathTarget(target.type, target.value)) {
          const QString shown = q(target.displayName ? *target.displayName : target.value);
          const QString host = q(websiteHost(target.value));
          const auto& capabilities = m_screen.environment().blockingCapabilities;
          if (capabilities.canScriptBrowserTabs()) {
            m_pathNoticeMessage =
                shown +
                QStringLiteral(
                    " is a path-specific website block. kelvra leaves the rest of the site "
                    "accessible by checking and redirecting the active browser tab through the "
                    "browser bridge.");
          } else {
            m_pathNoticeMessage =
                shown +
                QStringLiteral(
                    " is a path-specific website block. kelvra enforces it in browsers connected "
                    "through the browser bridge, and none is connected now, so this path stays "
                    "viewable. Install the browser bridge in Settings, Web Browsers, and add its "
                    "extension to your browser; or block ") +
                host + QStringLiteral(" instead.");
          }
          // Each installed browser's bridge state (a few small files).
          if (capabilities.browserTabs) {
            for (const auto& browser : capabilities.browserTabs->tabScriptingSupport()) {
              if (browser.state == BrowserTabScriptingSupport::State::browserNotInstalled) continue;
              m_pathNoticeMessage += QStringLiteral("\n") + q(browser.browser) +
                                     QStringLiteral(": ") + q(browser.detail);
            }
          }
          Q_EMIT pathNoticeChanged();
        }
        m_screen.stateDidChange();
        m_screen.refreshAfterBlockChange(reachesHostsFile(target));
      });
}

void BlockingAddFormPane::dismissPathNotice() {
  if (m_pathNoticeMessage.isEmpty()) return;
  m_pathNoticeMessage.clear();
  Q_EMIT pathNoticeChanged();
}

}  // namespace kelvra
