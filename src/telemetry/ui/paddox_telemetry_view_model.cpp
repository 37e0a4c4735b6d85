#include "telemetry/ui/paddox_telemetry_view_model.h"

#include <QLocale>

#include <cmath>

#include "base/paths.h"
#include "telemetry/paddox_telemetry_formats.h"
#include "telemetry/paddox_telemetry_ingestor.h"
#include "telemetry/paddox_telemetry_serving.h"
#include "ui/kit/text/kit_text.h"
#include "ui/screen/data_load_errors.h"

namespace kelvra {
namespace {

constexpr double kTurnSeconds = 30;
const QString kLoadingText = QStringLiteral("Loading cached Paddox data…");

QString q(const std::string& text) { return QString::fromStdString(text); }

QVariantMap row(const QString& label, const QString& value, const QString& tone) {
  return {{QStringLiteral("label"), label}, {QStringLiteral("value"), value}, {QStringLiteral("tone"), tone}};
}

}  // namespace

QString formatPaddoxSyncDate(double secondsSince1970) {
  const QDateTime when = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(secondsSince1970 * 1000)));
  return QLocale().toString(when, QLocale::ShortFormat);
}

PaddoxTelemetryViewModel::PaddoxTelemetryViewModel(QObject* parent) : QObject(parent) {}

PaddoxTelemetryViewModel::~PaddoxTelemetryViewModel() = default;

void PaddoxTelemetryViewModel::setContext(ScreenContext* context) {
  if (context == m_context) return;
  m_context = context;
  Q_EMIT contextChanged();
  if (m_completed) start();
}

void PaddoxTelemetryViewModel::componentComplete() {
  m_completed = true;
  start();
}

void PaddoxTelemetryViewModel::start() {
  if (m_started || !m_context) return;
  m_started = true;
  m_load = std::make_unique<ScreenLoadRunner>(m_context, NavigationDestination::paddox,
                                              "PaddoxTelemetryView.loadData", this);
  m_syncing = std::make_unique<ScreenLoadRunner>(m_context, NavigationDestination::paddox,
                                                 "PaddoxTelemetryView.sync", this);
  // A new turn at once whenever what the screen shows for changes.
  const auto changed = [this] {
    if (screenIdentifier() != m_identifier) restart();
  };
  ScreenFilter* filter = m_context->filter();
  if (filter) {
    connect(filter, &ScreenFilter::rangeChanged, this, changed);
    connect(filter, &ScreenFilter::granularityChanged, this, changed);
    connect(filter, &ScreenFilter::refreshTokenChanged, this, changed);
  }
  m_context->observePreference(kPaddoxTelemetryEnabledKey, this, [this, changed] {
    Q_EMIT stateChanged();
    changed();
  });
  restart();
}

bool PaddoxTelemetryViewModel::enabled() const {
  return m_context && m_context->boolPreference(QString::fromUtf8(kPaddoxTelemetryEnabledKey));
}

QString PaddoxTelemetryViewModel::screenIdentifier() const {
  const ScreenFilter* filter = m_context ? m_context->filter() : nullptr;
  QStringList parts{enabled() ? QStringLiteral("enabled") : QStringLiteral("disabled")};
  if (filter) {
    parts << filter->dateRangeDescription() << filter->granularity() << QString::number(filter->refreshToken());
  }
  return parts.join(QLatin1Char('|'));
}

FilterSnapshot PaddoxTelemetryViewModel::currentSnapshot() const {
  const ScreenFilter* filter = m_context ? m_context->filter() : nullptr;
  if (!filter) return {};
  FilterSnapshot snapshot = filter->snapshot();
  // The current period counts up to this moment, not to when the range was set.
  if (filter->isAtCurrentPeriod()) snapshot.endDate = m_clock->now();
  return snapshot;
}

void PaddoxTelemetryViewModel::restart() {
  m_identifier = screenIdentifier();
  m_nextTurn.reset();
  m_turnPending = false;
  reload(enabled());
}

void PaddoxTelemetryViewModel::setTelemetryEnabled(bool on) {
  if (!m_context) return;
  m_statusMessage = on ? QStringLiteral("Turning on lightweight Paddox work tracking…")
                       : QStringLiteral("Paddox work tracking is off.");
  Q_EMIT stateChanged();
  // The write changes the screen's identifier, which starts a turn at once.
  m_context->setBoolPreference(QString::fromUtf8(kPaddoxTelemetryEnabledKey), on);
  reload(on);
}

void PaddoxTelemetryViewModel::reload(bool importing) {
  if (!m_started) return;
  // One importing reload at a time; the one under way imports for both.
  if (importing && m_isSyncing) return;
  const std::uint64_t owner = m_nextReload++;
  if (importing) {
    m_isSyncing = true;
    m_syncOwner = owner;
  }
  m_isLoading = !m_data.has_value();
  if (!m_data) m_statusMessage = kLoadingText;
  Q_EMIT stateChanged();
  load(importing, owner);
}

void PaddoxTelemetryViewModel::load(bool importing, std::uint64_t owner) {
  ScreenLoadRunner& runner = importing ? *m_syncing : *m_load;
  const FilterSnapshot snapshot = currentSnapshot();
  const bool enabledNow = enabled();
  runner.request(
      importing ? "importing" : "cached",
      [snapshot, enabledNow](const ScreenEnvironment& environment) {
        Loaded loaded;
        if (!environment.telemetry) return loaded;
        // The status first: it is kept even when the dashboard fails.
        loaded.status = environment.telemetry->status(enabledNow);
        try {
          loaded.data = environment.telemetry->dashboardData(snapshot);
        } catch (...) {
          loaded.dataError = std::current_exception();
        }
        return loaded;
      },
      [this, importing, owner](LoadResult<Loaded> result) {
        if (!result.ok()) {
          setError(result.error());
          reloadEnded(owner);
          return;
        }
        applyLoaded(result.value());
        if (result.value().dataError || !importing || !enabled()) {
          reloadEnded(owner);
          return;
        }
        m_statusMessage = QStringLiteral("Importing new focus intervals…");
        Q_EMIT stateChanged();
        importThenLoad(owner);
      });
}

void PaddoxTelemetryViewModel::importThenLoad(std::uint64_t owner) {
  m_syncing->request(
      "import",
      [](const ScreenEnvironment& environment) {
        return environment.telemetry ? environment.telemetry->importNewEvents() : PaddoxTelemetryImportResult{};
      },
      [this, owner](LoadResult<PaddoxTelemetryImportResult> result) {
        if (!result.ok()) {
          setError(result.error());
          reloadEnded(owner);
          return;
        }
        m_statusMessage = q(paddoxSyncMessage(result.value()));
        Q_EMIT stateChanged();
        // The second load reads the range on show now, not when the turn began.
        const FilterSnapshot snapshot = currentSnapshot();
        const bool enabledNow = enabled();
        m_syncing->request(
            "reload",
            [snapshot, enabledNow](const ScreenEnvironment& environment) {
              Loaded loaded;
              if (!environment.telemetry) return loaded;
              loaded.status = environment.telemetry->status(enabledNow);
              try {
                loaded.data = environment.telemetry->dashboardData(snapshot);
              } catch (...) {
                loaded.dataError = std::current_exception();
              }
              return loaded;
            },
            [this, owner](LoadResult<Loaded> reloaded) {
              if (reloaded.ok()) {
                applyLoaded(reloaded.value());
              } else {
                setError(reloaded.error());
              }
              reloadEnded(owner);
            });
      });
}

void PaddoxTelemetryViewModel::applyLoaded(const Loaded& loaded) {
  m_status = loaded.status;
  if (loaded.dataError) {
    setError(loaded.dataError);  // the data shown before stays
    return;
  }
  m_data = loaded.data.value_or(PaddoxTelemetryDashboardData{});
  if (m_loadError) {
    m_loadError->deleteLater();
    m_loadError = nullptr;
  }
  m_isLoading = false;
  Q_EMIT stateChanged();
}

void PaddoxTelemetryViewModel::setError(std::exception_ptr error) {
  if (m_loadError) m_loadError->deleteLater();
  m_loadError = makeDataLoadError(error, this);
  Q_EMIT stateChanged();
}

void PaddoxTelemetryViewModel::reloadEnded(std::uint64_t owner) {
  if (m_isSyncing && owner == m_syncOwner) {
    m_isSyncing = false;
    m_syncOwner = 0;
  }
  m_isLoading = false;
  Q_EMIT stateChanged();
  armNextTurn();
}

void PaddoxTelemetryViewModel::armNextTurn() {
  if (m_turnPending || m_isSyncing || !enabled()) return;
  m_turnPending = true;
  // The timer's own callback never destroys its handle: the next arm does,
  // after the reload it starts has ended.
  m_nextTurn = m_scheduler->after(kTurnSeconds, [this] {
    m_turnPending = false;
    reload(true);
  });
}

QString PaddoxTelemetryViewModel::loadingText() const {
  return m_statusMessage.isEmpty() ? kLoadingText : m_statusMessage;
}

QString PaddoxTelemetryViewModel::syncLabel() const {
  if (!enabled()) return QStringLiteral("Off");
  return m_isSyncing ? QStringLiteral("Syncing…") : QStringLiteral("Auto-syncs every 30s");
}

QString PaddoxTelemetryViewModel::focusTimeText() const {
  return q(kit::formatDurationShort(m_data ? m_data->totalFocusSeconds : 0));
}

QString PaddoxTelemetryViewModel::repoCountText() const { return QString::number(m_data ? m_data->repoCount : 0); }

QString PaddoxTelemetryViewModel::intervalCountText() const {
  return QString::number(m_data ? m_data->focusIntervalCount : 0);
}

QVariantList PaddoxTelemetryViewModel::repoRows() const {
  QVariantList rows;
  if (!m_data) return rows;
  const double largest = maxRepoSeconds(m_data->repoFocus);
  const std::string home = homeDirectory().string();
  for (const auto& repo : m_data->repoFocus) {
    rows.append(QVariantMap{{QStringLiteral("name"), q(abbreviatedRepoPath(repo.repoRoot, home))},
                            {QStringLiteral("durationText"), q(kit::formatDurationShort(repo.totalSeconds))},
                            {QStringLiteral("countText"), QString(QString::number(repo.intervalCount) + QLatin1Char('x'))},
                            {QStringLiteral("fraction"), paddoxBarFraction(repo.totalSeconds, largest)}});
  }
  return rows;
}

QStringList PaddoxTelemetryViewModel::dailyLabels() const {
  QStringList labels;
  if (m_data) {
    for (const auto& day : m_data->dailyFocus) labels.append(q(dailyFocusLabel(day.day)));
  }
  return labels;
}

QVariantList PaddoxTelemetryViewModel::dailyHours() const {
  QVariantList hours;
  if (m_data) {
    for (const auto& day : m_data->dailyFocus) hours.append(std::isfinite(day.totalSeconds) ? day.totalSeconds / 3600 : 0);
  }
  return hours;
}

QStringList PaddoxTelemetryViewModel::dailyValueTexts() const {
  QStringList texts;
  if (m_data) {
    for (const auto& day : m_data->dailyFocus) texts.append(q(kit::formatDurationShort(day.totalSeconds)));
  }
  return texts;
}

QVariantList PaddoxTelemetryViewModel::connectionRows() const {
  QVariantList rows;
  if (!m_status) return rows;
  const auto& status = *m_status;
  rows.append(row(QStringLiteral("STATE"), status.isEnabled ? QStringLiteral("Enabled") : QStringLiteral("Disabled"),
                  status.isEnabled ? QStringLiteral("positive") : QStringLiteral("warning")));
  rows.append(row(QStringLiteral("EVENT FILE"),
                  status.eventFileExists
                      ? QString(QStringLiteral("Ready · ") + QLocale().formattedDataSize(status.eventFileSize, 2, QLocale::DataSizeSIFormat))
                      : QStringLiteral("Waiting"),
                  status.eventFileExists ? QStringLiteral("positive") : QStringLiteral("warning")));
  rows.append(row(QStringLiteral("EVENTS"), QString(QString::number(status.totalImportedEvents) + QStringLiteral(" imported")),
                  QStringLiteral("tertiary")));
  rows.append(row(QStringLiteral("LAST SYNC"),
                  status.lastImportDate ? formatPaddoxSyncDate(*status.lastImportDate) : QStringLiteral("Never"),
                  QStringLiteral("tertiary")));
  return rows;
}

}  // namespace kelvra
