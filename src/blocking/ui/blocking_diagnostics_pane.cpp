#include "blocking/ui/blocking_diagnostics_pane.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>

#include "blocking/ui/blocking_pane_support.h"
#include "blocking/ui/blocking_screen_model.h"
#include "ui/screen/screen_load_runner.h"

namespace kelvra {

using blocking_panes::q;

namespace {

const QString kAllOff = QStringLiteral("All blocks are off. Websites and apps are viewable again.");
const std::vector<BlockingDiagnosticCheck> kNoChecks;
const QString kWebsitesStillBlocked =
    QStringLiteral("All blocks are off, but websites could not be unblocked yet: ");

// The button a check's hint names, as the helper card titles it.
QString actionTitle(BlockingDiagnosticAction action) {
  switch (action) {
    case BlockingDiagnosticAction::none:
      return {};
    case BlockingDiagnosticAction::setUpHelper:
      return QStringLiteral("Set up helper once");
    case BlockingDiagnosticAction::upgradeHelper:
      return QStringLiteral("Upgrade helper");
    case BlockingDiagnosticAction::repairHelper:
      return QStringLiteral("Repair helper");
  }
  return {};
}

}  // namespace

BlockingDiagnosticsPane::BlockingDiagnosticsPane(BlockingScreenModel& screen)
    : QObject(&screen), m_screen(screen) {
  connect(&screen, &BlockingScreenModel::environmentReset, this, &BlockingDiagnosticsPane::reset);
  // The report stays; the buttons and the hints follow the helper card.
  connect(screen.helper(), &BlockingHelperPane::changed, this, [this] {
    Q_EMIT isInstallingHelperChanged();
    updateChecks();
  });
  connect(&screen, &BlockingScreenModel::stateChanged, this, &BlockingDiagnosticsPane::followState);
  // Where the reason a turn-off left websites blocked is said follows the header.
  connect(&screen, &BlockingScreenModel::messagesChanged, this, [this] {
    if (m_bulkOutcome == BulkOutcome::websitesStillBlocked) Q_EMIT changed();
  });
}

bool BlockingDiagnosticsPane::isInstallingHelper() const {
  return m_screen.helper()->isInstalling();
}

void BlockingDiagnosticsPane::installHelper() {
  m_screen.helper()->installHelper();
}

BlockingDiagnosticsPane::~BlockingDiagnosticsPane() = default;

void BlockingDiagnosticsPane::setRunner(std::unique_ptr<ScreenLoadRunner> runner) {
  m_runs = std::move(runner);
}

void BlockingDiagnosticsPane::reset() {
  if (m_runs) m_runs->cancel();
  m_continuations.clear();
  m_report.reset();
  m_bulkOutcome = BulkOutcome::none;
  m_bulkError.clear();
  m_isRunningBulkAction = false;
  updateChecks();
  Q_EMIT changed();
}

void BlockingDiagnosticsPane::followState() {
  const auto rules = m_screen.state().rulesAsShown();
  const bool anyOn =
      std::any_of(rules.begin(), rules.end(), [](const BlockRule& rule) { return rule.enabled; });
  const bool ended = m_bulkOutcome == BulkOutcome::failed ? !anyOn
                                                          : m_bulkOutcome != BulkOutcome::none && anyOn;
  if (!ended) return;
  m_bulkOutcome = BulkOutcome::none;
  m_bulkError.clear();
  Q_EMIT changed();
}

QString BlockingDiagnosticsPane::bulkActionStatus() const {
  switch (m_bulkOutcome) {
    case BulkOutcome::none:
      return {};
    case BulkOutcome::allOff:
      return kAllOff;
    case BulkOutcome::websitesStillBlocked:
      // The reason is said once: in the header, or by the helper card when
      // the helper must be set up first; a reconcile that since went
      // through unblocked them.
      if (!m_screen.hasSyncError()) return kAllOff;
      if (!m_screen.syncErrorMessage().isEmpty())
        return kWebsitesStillBlocked + QStringLiteral("the reason is shown at the top.");
      return kWebsitesStillBlocked +
             QStringLiteral("the Website blocking helper card above says why.");
    case BulkOutcome::failed:
      return m_bulkError;
  }
  return {};
}

void BlockingDiagnosticsPane::refresh(std::function<void()> then) {
  if (then) m_continuations.push_back(std::move(then));
  const auto env = m_screen.environment();
  auto finish = [this] {
    Q_EMIT changed();
    auto continuations = std::move(m_continuations);
    m_continuations.clear();
    for (auto& next : continuations) next();
  };
  if (!m_runs || env.mode == AppMode::demo || !env.blockingDiagnostics) {
    if (m_runs) m_runs->cancel();
    m_report.reset();
    updateChecks();
    finish();
    return;
  }
  m_runs->request(
      "run", [](const ScreenEnvironment& env) { return env.blockingDiagnostics->run(); },
      [this, finish](LoadResult<BlockingDiagnosticsReport> result) {
        if (result.ok()) m_report = result.value();
        updateChecks();
        finish();
      });
}

void BlockingDiagnosticsPane::runDiagnostics() {
  refresh();
}

void BlockingDiagnosticsPane::turnOffAllBlocks() {
  if (!m_screen.context() || m_isRunningBulkAction) return;
  m_isRunningBulkAction = true;
  m_bulkOutcome = BulkOutcome::none;
  m_bulkError.clear();
  Q_EMIT changed();
  auto& state = m_screen.state();
  std::vector<std::pair<QString, quint64>> tickets;
  for (const auto& rule : state.rulesAsShown()) {
    if (!rule.enabled) continue;
    const auto id = q(rule.id.text());
    tickets.emplace_back(id, state.markPending(id, false));
  }
  m_screen.stateDidChange();
  const auto e = m_screen.epoch();
  m_screen.submitChange(
      "turnOffAllBlocks",
      [](BlockingViewModel& model) -> std::optional<BlockRule> {
        model.turnOffAllBlocks();
        return std::nullopt;
      },
      [this, tickets, e](BlockingScreenModel::ChangeOutcome& outcome) {
        for (const auto& [id, ticket] : tickets) m_screen.state().settle(id, ticket);
        const bool failed = outcome.error.has_value();
        if (failed) {
          // Whatever was switched off before the failure shows after the reload below.
          m_bulkOutcome = BulkOutcome::failed;
          m_bulkError = q(*outcome.error);
        } else {
          m_screen.applyStore(outcome);
        }
        m_screen.stateDidChange();
        const auto finish = [this, e] {
          if (e != m_screen.epoch()) return;
          m_screen.requestReload([this, e] {
            refresh([this, e] {
              if (e != m_screen.epoch()) return;
              m_isRunningBulkAction = false;
              Q_EMIT changed();
            });
          });
        };
        // Live, "off" is said only once the websites are unblocked too.
        m_screen.requestReconcile([this, e, failed, finish](const QString& error) {
          if (e != m_screen.epoch()) return;
          if (!failed) {
            m_bulkOutcome =
                error.isEmpty() ? BulkOutcome::allOff : BulkOutcome::websitesStillBlocked;
          }
          Q_EMIT changed();
          followState();
          finish();
        });
      });
}

QString BlockingDiagnosticsPane::summary() const {
  if (!m_report) {
    return QStringLiteral(
        "Blocks are controlled by their switches. Diagnostics can verify helper and recovery "
        "state.");
  }
  const auto& report = *m_report;
  const auto ranAt = QLocale().toString(
      QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(report.generatedAt * 1000)).time(),
      QLocale::LongFormat);
  const auto total = static_cast<int>(report.checks.size());
  const auto passed = static_cast<int>(std::count_if(
      report.checks.begin(), report.checks.end(), [](const BlockingDiagnosticCheck& check) {
        return check.severity == BlockingDiagnosticSeverity::healthy;
      }));
  const QString ran = QStringLiteral("Diagnostics ran at %1: ").arg(ranAt);
  switch (report.overallSeverity) {
    case BlockingDiagnosticSeverity::healthy:
      return ran +
             QStringLiteral("all %1 checks passed. Blocking diagnostics are healthy. ").arg(total) +
             QString::number(report.activeBlockCount) + QStringLiteral(" block(s) are on.");
    case BlockingDiagnosticSeverity::degraded:
      return ran + QStringLiteral("%1 of %2 checks passed; the others need attention.")
                       .arg(passed)
                       .arg(total);
    case BlockingDiagnosticSeverity::broken:
      return ran +
             QStringLiteral("%1 of %2 checks passed; something is broken and needs attention.")
                 .arg(passed)
                 .arg(total);
  }
  return {};
}

void BlockingDiagnosticsPane::updateChecks() {
  QList<BlockingCheckRow> checks;
  // The button the helper card offers is offered there alone.
  const auto* helper = m_screen.helper();
  const auto cardAction = helper->showsCard() ? helper->actionTitle() : QString();
  for (const auto& check : m_report ? m_report->checks : kNoChecks) {
    QString result;
    QString tone;
    switch (check.severity) {
      case BlockingDiagnosticSeverity::healthy:
        result = QStringLiteral("Passed");
        tone = QStringLiteral("positive");
        break;
      case BlockingDiagnosticSeverity::degraded:
        result = QStringLiteral("Needs attention");
        tone = QStringLiteral("warning");
        break;
      case BlockingDiagnosticSeverity::broken:
        result = QStringLiteral("Failed");
        tone = QStringLiteral("danger");
        break;
    }
    QString text = q(check.title + ": " + check.message);
    QString action;
    if (check.severity != BlockingDiagnosticSeverity::healthy) {
      action = actionTitle(check.action);
      if (!action.isEmpty() && action == cardAction) {
        text += QStringLiteral(" Use %1 on the Website blocking helper card above.").arg(action);
        action.clear();
      } else if (check.recoveryHint) {
        text += QLatin1Char(' ') + q(*check.recoveryHint);
      }
    }
    checks.push_back({result, tone, text, action});
  }
  if (checks == m_checks) return;
  m_checks = std::move(checks);
  Q_EMIT checksChanged();
}

}  // namespace kelvra
