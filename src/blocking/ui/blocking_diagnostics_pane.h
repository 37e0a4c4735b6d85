#pragma once

#include <QtQml/qqmlregistration.h>

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "blocking/enforcement/blocking_diagnostics.h"
#include "blocking/ui/blocking_screen_rows.h"

namespace kelvra {

class BlockingScreenModel;
class ScreenLoadRunner;

// The safety card: the last diagnostics report (when it ran, how many
// checks passed, each check with its result) and the two screen-wide
// actions, "Run diagnostics" and "Turn off all blocks". A check whose
// button the helper card already shows points there instead of repeating
// it; what "Turn off all blocks" said goes once the state it describes ends.
class BlockingDiagnosticsPane : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The blocking screen owns its panes.")
  Q_PROPERTY(QString summary READ summary NOTIFY changed)
  // Every check of the last run.
  Q_PROPERTY(QList<kelvra::BlockingCheckRow> checks READ checks NOTIFY checksChanged)
  Q_PROPERTY(QString bulkActionStatus READ bulkActionStatus NOTIFY changed)
  Q_PROPERTY(bool isRunningBulkAction READ isRunningBulkAction NOTIFY changed)
  // A check's button is off while the helper is being installed.
  Q_PROPERTY(bool isInstallingHelper READ isInstallingHelper NOTIFY isInstallingHelperChanged)

 public:
  explicit BlockingDiagnosticsPane(BlockingScreenModel& screen);
  ~BlockingDiagnosticsPane() override;

  QString summary() const;
  QList<BlockingCheckRow> checks() const { return m_checks; }
  QString bulkActionStatus() const;
  bool isRunningBulkAction() const { return m_isRunningBulkAction; }
  bool isInstallingHelper() const;

  // The screen's context was set: runs go through `runner` (null: none).
  void setRunner(std::unique_ptr<ScreenLoadRunner> runner);
  // Live: a new report on the background pool, the newest kept; demo: none.
  // `then` runs once it is in.
  void refresh(std::function<void()> then = {});

  Q_INVOKABLE void runDiagnostics();
  Q_INVOKABLE void turnOffAllBlocks();
  // A check's button: sets up, upgrades or repairs the helper, as the helper card does.
  Q_INVOKABLE void installHelper();

 Q_SIGNALS:
  void changed();
  void checksChanged();
  void isInstallingHelperChanged();

 private:
  // What the last "Turn off all blocks" came to.
  enum class BulkOutcome { none, allOff, websitesStillBlocked, failed };

  void reset();
  void updateChecks();
  // Drops what the last turn-off said once it is no longer true: a block is
  // on again, or the blocks it could not turn off are off now.
  void followState();

  BlockingScreenModel& m_screen;
  std::unique_ptr<ScreenLoadRunner> m_runs;
  std::vector<std::function<void()>> m_continuations;
  std::optional<BlockingDiagnosticsReport> m_report;
  QList<BlockingCheckRow> m_checks;
  BulkOutcome m_bulkOutcome = BulkOutcome::none;
  QString m_bulkError;
  bool m_isRunningBulkAction = false;
};

}  // namespace kelvra
