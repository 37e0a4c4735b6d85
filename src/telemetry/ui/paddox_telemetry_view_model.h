#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

#include "base/clock.h"
#include "base/qt/scheduler.h"
#include "telemetry/paddox_telemetry_types.h"
#include "telemetry/ui/telemetry_rows.h"
#include "ui/kit/charts/chart_rows.h"
#include "ui/kit/error/data_load_error.h"
#include "ui/screen/screen_context.h"
#include "ui/screen/screen_load_runner.h"

namespace kelvra {

// The last-sync time of both telemetry screens: the user's short date and time.
QString formatPaddoxSyncDate(double secondsSince1970);

// The Paddox dashboard: what the import brought in for the window's range,
// and the 30-second loop that imports while the screen is shown and
// telemetry is on. A reload loads the status and the dashboard; an
// importing one then imports and loads again. The loop's next turn is armed
// only after a reload ends, so turns never overlap; a change of the switch,
// the range, the granularity or the refresh token starts a turn at once.
// Main thread; the service runs on workers.
class PaddoxTelemetryViewModel : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ELEMENT
  Q_PROPERTY(kelvra::ScreenContext* context READ context WRITE setContext NOTIFY contextChanged)
  Q_PROPERTY(bool enabled READ enabled NOTIFY stateChanged)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY stateChanged)
  Q_PROPERTY(bool isSyncing READ isSyncing NOTIFY stateChanged)
  Q_PROPERTY(bool hasData READ hasData NOTIFY stateChanged)
  Q_PROPERTY(kelvra::kit::DataLoadError* loadError READ loadError NOTIFY stateChanged)
  Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY stateChanged)
  // The loading card's line: the message, or the loading text without one.
  Q_PROPERTY(QString loadingText READ loadingText NOTIFY stateChanged)
  // "Syncing…", "Auto-syncs every 30s" or "Off".
  Q_PROPERTY(QString syncLabel READ syncLabel NOTIFY stateChanged)
  Q_PROPERTY(QString focusTimeText READ focusTimeText NOTIFY stateChanged)
  Q_PROPERTY(QString repoCountText READ repoCountText NOTIFY stateChanged)
  Q_PROPERTY(QString intervalCountText READ intervalCountText NOTIFY stateChanged)
  // One row per repository, largest first.
  Q_PROPERTY(QList<kelvra::PaddoxRepoRow> repoRows READ repoRows NOTIFY stateChanged)
  // The daily bars, oldest first: hours, labelled "MM-DD", the duration in the tooltip.
  Q_PROPERTY(QList<kelvra::kit::ChartBar> dailyBars READ dailyBars NOTIFY stateChanged)
  Q_PROPERTY(QList<kelvra::PaddoxStatusRow> connectionRows READ connectionRows NOTIFY stateChanged)

 public:
  explicit PaddoxTelemetryViewModel(QObject* parent = nullptr);
  ~PaddoxTelemetryViewModel() override;

  ScreenContext* context() const { return m_context; }
  void setContext(ScreenContext* context);

  bool enabled() const;
  bool isLoading() const { return m_isLoading; }
  bool isSyncing() const { return m_isSyncing; }
  bool hasData() const { return m_data.has_value(); }
  kit::DataLoadError* loadError() const { return m_loadError; }
  QString statusMessage() const { return m_statusMessage; }
  QString loadingText() const;
  QString syncLabel() const;
  QString focusTimeText() const;
  QString repoCountText() const;
  QString intervalCountText() const;
  QList<PaddoxRepoRow> repoRows() const;
  QList<kit::ChartBar> dailyBars() const;
  QList<PaddoxStatusRow> connectionRows() const;

  // The header's switch.
  Q_INVOKABLE void setTelemetryEnabled(bool enabled);

  // Tests drive the loop's timer and the clock by hand.
  void setSchedulerForTesting(Scheduler* scheduler) { m_scheduler = scheduler; }
  void setClockForTesting(const Clock* clock) { m_clock = clock; }
  bool isLoopArmed() const { return m_turnPending; }

  void classBegin() override {}
  void componentComplete() override;

 Q_SIGNALS:
  void contextChanged();
  void stateChanged();

 private:
  struct Loaded {
    PaddoxTelemetryStatus status;
    std::optional<PaddoxTelemetryDashboardData> data;
    std::exception_ptr dataError;
  };

  void start();
  // A turn of the loop: the screen's identifier changed, or the timer fired.
  void restart();
  void reload(bool importing);
  void load(bool importing, std::uint64_t owner);
  void importThenLoad(std::uint64_t owner);
  // The end of a reload; an importing one clears the flag it set.
  void reloadEnded(std::uint64_t owner);
  void applyLoaded(const Loaded& loaded);
  void setError(std::exception_ptr error);
  void armNextTurn();
  QString screenIdentifier() const;
  FilterSnapshot currentSnapshot() const;

  QPointer<ScreenContext> m_context;
  bool m_completed = false;
  bool m_started = false;
  std::unique_ptr<ScreenLoadRunner> m_load;     // plain reloads, newest wins
  std::unique_ptr<ScreenLoadRunner> m_syncing;  // an importing reload's steps
  QtScheduler m_qtScheduler{QStringLiteral("kelvra.paddox-dashboard")};
  Scheduler* m_scheduler = &m_qtScheduler;
  const Clock* m_clock = &Clock::system();
  std::unique_ptr<ScheduledTimer> m_nextTurn;
  bool m_turnPending = false;
  QString m_identifier;

  std::optional<PaddoxTelemetryStatus> m_status;
  std::optional<PaddoxTelemetryDashboardData> m_data;
  kit::DataLoadError* m_loadError = nullptr;
  QString m_statusMessage;
  bool m_isLoading = true;
  bool m_isSyncing = false;
  // The importing reload that set m_isSyncing; only it clears the flag.
  std::uint64_t m_syncOwner = 0;
  std::uint64_t m_nextReload = 1;
};

}  // namespace kelvra
