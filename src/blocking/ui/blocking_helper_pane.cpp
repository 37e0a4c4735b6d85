#include "blocking/ui/blocking_helper_pane.h"

#include <QPointer>

#include "blocking/ui/blocking_screen_model.h"

namespace kelvra {

BlockingHelperPane::BlockingHelperPane(BlockingScreenModel& screen)
    : QObject(&screen), m_screen(screen) {
  connect(&screen, &BlockingScreenModel::environmentReset, this, &BlockingHelperPane::reset);
  connect(&screen, &BlockingScreenModel::stateChanged, this, &BlockingHelperPane::update);
}

void BlockingHelperPane::reset() {
  m_isInstalling = false;
  m_setupStatus.clear();
  m_setupDetails.clear();
  m_setupContext.reset();
}

BlockingHelperPane::SetupContext BlockingHelperPane::currentContext() const {
  const auto& state = m_screen.state();
  return {BlockingViewModel::makeHelperSummary(state.rulesAsShown(), state.helperStatus).kind,
          state.helperStatus.installState};
}

void BlockingHelperPane::update() {
  const auto& state = m_screen.state();
  m_summary = BlockingViewModel::makeHelperSummary(state.rulesAsShown(), state.helperStatus);
  if (!m_isInstalling && m_setupContext && *m_setupContext != currentContext()) {
    m_setupStatus.clear();
    m_setupDetails.clear();
    m_setupContext.reset();
  }
  Q_EMIT changed();
}

bool BlockingHelperPane::offersEarlySetup() const {
  if (m_summary.kind != BlockingHelperSummary::Kind::noWebsiteBlocks || m_screen.isDemo())
    return false;
  return m_screen.state().hasLoaded &&
         m_screen.state().helperStatus.installState != DomainBlockHelperInstallState::installed;
}

bool BlockingHelperPane::showsCard() const {
  return !m_setupStatus.isEmpty() ||
         m_summary.kind != BlockingHelperSummary::Kind::noWebsiteBlocks || offersEarlySetup();
}

QString BlockingHelperPane::symbol() const {
  using Kind = BlockingHelperSummary::Kind;
  if (offersEarlySetup()) return QStringLiteral("lock.open.trianglebadge.exclamationmark");
  switch (m_summary.kind) {
    case Kind::noWebsiteBlocks:
      return QStringLiteral("checkmark.circle");
    case Kind::needsSetup:
      return QStringLiteral("lock.open.trianglebadge.exclamationmark");
    case Kind::needsUpgrade:
      return QStringLiteral("arrow.triangle.2.circlepath");
    case Kind::ready:
      return QStringLiteral("lock.shield.fill");
    case Kind::problem:
      return QStringLiteral("exclamationmark.triangle.fill");
  }
  return {};
}

QStringList BlockingHelperPane::symbolNames() {
  return {QStringLiteral("checkmark.circle"),
          QStringLiteral("lock.open.trianglebadge.exclamationmark"),
          QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("lock.shield.fill"),
          QStringLiteral("exclamationmark.triangle.fill")};
}

QString BlockingHelperPane::tone() const {
  using Kind = BlockingHelperSummary::Kind;
  if (offersEarlySetup()) return QStringLiteral("warning");
  switch (m_summary.kind) {
    case Kind::noWebsiteBlocks:
    case Kind::ready:
      return QStringLiteral("positive");
    case Kind::needsSetup:
    case Kind::needsUpgrade:
      return QStringLiteral("warning");
    case Kind::problem:
      return QStringLiteral("danger");
  }
  return QStringLiteral("positive");
}

QString BlockingHelperPane::statusText() const {
  using Kind = BlockingHelperSummary::Kind;
  switch (m_summary.kind) {
    case Kind::noWebsiteBlocks:
      if (offersEarlySetup()) {
        return m_screen.state().helperStatus.installState ==
                       DomainBlockHelperInstallState::needsUpgrade
                   ? QStringLiteral(
                         "No website blocks are on. The website blocking helper should be upgraded "
                         "before the first one; upgrade it now and it applies at once.")
                   : QStringLiteral(
                         "No website blocks are on. Website blocks reach every browser through a "
                         "helper set up once with your administrator password; set it up now and "
                         "your first website block applies at once.");
      }
      switch (m_screen.enforcementFacts().appReach) {
        case AppBlockReach::everyApp:
          return QStringLiteral(
              "No website blocks are on. App blocks need no helper: kelvra acts on the app in "
              "front.");
        case AppBlockReach::xwaylandAppsOnly:
          return QStringLiteral(
              "No website blocks are on. App blocks need no helper, but on this Wayland desktop "
              "kelvra sees only apps that run through XWayland: native Wayland apps are not "
              "blocked.");
        case AppBlockReach::none:
          return QStringLiteral(
              "No website blocks are on. App blocks are not enforced: kelvra cannot see which app "
              "is in front on this desktop (Settings, Window Tracking).");
      }
      return {};
    case Kind::needsSetup:
      return QStringLiteral(
          "Website blocks are on, but system-wide website enforcement needs one-time helper "
          "setup.");
    case Kind::needsUpgrade:
      return QStringLiteral(
          "The website blocking helper should be upgraded before enforcing website blocks.");
    case Kind::ready:
      return QStringLiteral(
          "Website blocks are ready. The helper will make blocked websites unviewable until their "
          "switch is turned off.");
    case Kind::problem:
      return QStringLiteral("Helper reported a problem: ") +
             QString::fromStdString(m_summary.message);
  }
  return {};
}

QString BlockingHelperPane::problemText() const {
  const auto& status = m_screen.state().helperStatus;
  if (status.installState != DomainBlockHelperInstallState::needsUpgrade || !status.installProblem)
    return {};
  if (m_summary.kind != BlockingHelperSummary::Kind::needsUpgrade && !offersEarlySetup()) return {};
  return QString::fromStdString(*status.installProblem);
}

QString BlockingHelperPane::machineNote() const {
  if (m_summary.kind == BlockingHelperSummary::Kind::noWebsiteBlocks && !offersEarlySetup())
    return {};
  return QStringLiteral(
      "Website blocks apply to every account on this computer: the helper writes them to "
      "/etc/hosts. Names the computer uses itself (in /etc/hosts, its own name, its package "
      "sources) are never blocked.");
}

QString BlockingHelperPane::actionTitle() const {
  using Kind = BlockingHelperSummary::Kind;
  if (m_summary.kind == Kind::needsSetup) return QStringLiteral("Set up helper once");
  if (m_summary.kind == Kind::needsUpgrade) return QStringLiteral("Upgrade helper");
  // Installing again rewrites the helper and mends the modes of its files.
  if (m_summary.kind == Kind::problem) return QStringLiteral("Repair helper");
  if (offersEarlySetup()) {
    return m_screen.state().helperStatus.installState == DomainBlockHelperInstallState::needsUpgrade
               ? QStringLiteral("Upgrade helper")
               : QStringLiteral("Set up helper once");
  }
  return {};
}

void BlockingHelperPane::installHelper() {
  if (!m_screen.context() || m_isInstalling) return;
  m_isInstalling = true;
  m_setupDetails.clear();
  m_setupContext.reset();
  const bool demo = m_screen.isDemo();
  m_setupStatus =
      demo ? QStringLiteral("Demo mode simulates the helper; no system files are changed.")
           : QStringLiteral(
                 "Your system will ask once for an administrator password so kelvra can install "
                 "its website blocking helper.");
  Q_EMIT changed();
  const auto e = m_screen.epoch();
  const auto finish = [this, e] {
    m_isInstalling = false;
    Q_EMIT changed();
    if (e != m_screen.epoch()) return;
    m_screen.requestReload([this, e] {
      if (e == m_screen.epoch()) m_setupContext = currentContext();
      m_screen.diagnostics()->refresh();
    });
  };
  const auto installer = m_screen.environment().installDomainBlockHelper;
  if (demo || !installer) {
    if (!demo)
      m_setupStatus = QStringLiteral(
          "The website blocking helper cannot be installed from this run of kelvra.");
    finish();
    return;
  }
  QPointer<BlockingHelperPane> self(this);
  installer([self, e, finish](const DomainBlockHelperInstallResult& result) {
    if (!self || self->m_screen.epoch() != e) return;
    if (!result.error.isEmpty()) {
      self->m_setupStatus = result.error;
      self->m_setupDetails = result.details;
      finish();
      return;
    }
    self->m_screen.requestReconcile([self, e, finish](const QString& reconcileError) {
      if (!self || self->m_screen.epoch() != e) return;
      self->m_setupStatus =
          reconcileError.isEmpty()
              ? QStringLiteral(
                    "Helper installed. Website blocks now apply without another password prompt.")
              // The reason is the header's sync line; said once, there.
              : QStringLiteral(
                    "Helper installed, but website blocks could not be applied yet: the reason is "
                    "shown at the top.");
      finish();
    });
  });
}

}  // namespace kelvra
