#include "telemetry/ui/telemetry_settings_model.h"

#include <QLocale>

#include "base/paths.h"
#include "telemetry/paddox_integration_service.h"
#include "telemetry/paddox_telemetry_formats.h"
#include "telemetry/paddox_telemetry_serving.h"
#include "telemetry/ui/paddox_telemetry_view_model.h"

namespace kelvra {
namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

QVariantMap row(const QString& label, const QString& value, const QString& tone) {
  return {{QStringLiteral("label"), label}, {QStringLiteral("value"), value}, {QStringLiteral("tone"), tone}};
}

const QString kEnabledKey = QString::fromUtf8(kPaddoxTelemetryEnabledKey);

}  // namespace

TelemetrySettingsModel::TelemetrySettingsModel(QObject* parent) : QObject(parent) {}

void TelemetrySettingsModel::setContext(ScreenContext* context) {
  if (context == m_context) return;
  m_context = context;
  m_statusLoad.reset();
  m_switchSteps.reset();
  m_import.reset();
  if (m_context) m_context->observePreference(kPaddoxTelemetryEnabledKey, this, [this] { Q_EMIT stateChanged(); });
  Q_EMIT contextChanged();
  Q_EMIT stateChanged();
}

bool TelemetrySettingsModel::ensureRunners() {
  if (!m_context) return false;
  if (!m_statusLoad) {
    const auto make = [this](const char* label) {
      return std::make_unique<ScreenLoadRunner>(m_context, NavigationDestination::settings, label, this);
    };
    m_statusLoad = make("TelemetrySettingsPane.refreshStatus");
    m_switchSteps = make("TelemetrySettingsPane.setEnabled");
    m_import = make("TelemetrySettingsPane.importNow");
  }
  return true;
}

bool TelemetrySettingsModel::featureEnabled() const {
  return m_context && m_context->environment().featureFlags.enablePaddoxIntegration;
}

bool TelemetrySettingsModel::enabled() const { return m_context && m_context->boolPreference(kEnabledKey); }

QString TelemetrySettingsModel::stateLine() const {
  return enabled() ? QStringLiteral("On · imported every 30 s while the Paddox screen is open")
                   : QStringLiteral("Off · kelvra will not consume Paddox activity");
}

QString TelemetrySettingsModel::bridgeCommand() { return QString::fromUtf8(PaddoxIntegrationService::daemonCommand); }

QVariantList TelemetrySettingsModel::statusRows() const {
  QVariantList rows;
  if (!m_status) return rows;
  const auto& status = *m_status;
  const std::string home = homeDirectory().string();
  rows.append(row(QStringLiteral("STATE"), status.isEnabled ? QStringLiteral("Enabled") : QStringLiteral("Disabled"),
                  status.isEnabled ? QStringLiteral("positive") : QStringLiteral("warning")));
  rows.append(row(QStringLiteral("EVENTS"),
                  status.eventFileExists
                      ? QString(QStringLiteral("Ready · ") + QLocale().formattedDataSize(status.eventFileSize, 2, QLocale::DataSizeSIFormat) +
                                QStringLiteral(" available"))
                      : QString(QStringLiteral("Waiting for Paddox activity at ") +
                                q(homeAbbreviatedPath(status.eventFilePath, home))),
                  status.eventFileExists ? QStringLiteral("positive") : QStringLiteral("warning")));
  rows.append(row(QStringLiteral("IMPORTED"),
                  QString::number(status.totalImportedEvents) + QStringLiteral(" total events"),
                  QStringLiteral("tertiary")));
  rows.append(row(QStringLiteral("LAST SYNC"),
                  status.lastImportDate ? QString(QString::number(status.lastImportCount) +
                                                  QStringLiteral(" new events · ") +
                                                  formatPaddoxSyncDate(*status.lastImportDate))
                                        : QStringLiteral("Never"),
                  QStringLiteral("tertiary")));
  return rows;
}

QVariantList TelemetrySettingsModel::repoRows() const {
  QVariantList rows;
  if (!m_status) return rows;
  const std::string home = homeDirectory().string();
  for (std::size_t i = 0; i < m_status->recentRepoFocus.size() && i < 3; ++i) {
    const auto& repo = m_status->recentRepoFocus[i];
    rows.append(row(QStringLiteral("REPO TIME"),
                    q(abbreviatedRepoPath(repo.repoRoot, home)) + QStringLiteral(" · ") +
                        q(formatPaddoxDuration(repo.totalSeconds)) + QStringLiteral(" across ") +
                        QString::number(repo.intervalCount) + QStringLiteral(" intervals"),
                    QStringLiteral("tertiary")));
  }
  return rows;
}

bool TelemetrySettingsModel::statusMessageIsError() const {
  const QString lower = m_statusMessage.toLower();
  return lower.contains(QStringLiteral("failed")) || lower.contains(QStringLiteral("not found"));
}

QString TelemetrySettingsModel::syncText() const {
  return m_isImporting ? QStringLiteral("Syncing…") : QStringLiteral("Syncs every 30s on the Paddox screen");
}

void TelemetrySettingsModel::setMessage(const QString& message) {
  m_statusMessage = message;
  Q_EMIT stateChanged();
}

void TelemetrySettingsModel::refreshStatus() {
  if (!ensureRunners()) return;
  if (!featureEnabled()) {
    m_status.reset();
    Q_EMIT stateChanged();
    return;
  }
  const bool isEnabled = enabled();
  m_statusLoad->request(
      "refresh",
      [isEnabled](const ScreenEnvironment& environment) {
        return environment.telemetry ? environment.telemetry->status(isEnabled) : PaddoxTelemetryStatus{};
      },
      [this](LoadResult<PaddoxTelemetryStatus> result) {
        if (!result.ok()) return;  // the status never fails; keep what is shown
        m_status = result.value();
        Q_EMIT stateChanged();
      });
}

void TelemetrySettingsModel::switchStepStatus(std::function<void()> then) {
  const bool isEnabled = enabled();
  const bool flag = featureEnabled();
  m_switchSteps->request(
      "status",
      [isEnabled, flag](const ScreenEnvironment& environment) -> std::optional<PaddoxTelemetryStatus> {
        if (!flag || !environment.telemetry) return std::nullopt;
        return environment.telemetry->status(isEnabled);
      },
      [this, then = std::move(then)](LoadResult<std::optional<PaddoxTelemetryStatus>> result) {
        if (result.ok()) {
          m_status = result.value();
          Q_EMIT stateChanged();
        }
        if (then) then();
      });
}

void TelemetrySettingsModel::storeImportOutcome(const LoadResult<PaddoxTelemetryImportResult>& result) {
  setMessage(result.ok() ? q(paddoxImportMessage(result.value()))
                         : q(paddoxImportFailedMessage(result.errorMessage())));
}

void TelemetrySettingsModel::switchStepImport(std::function<void()> then) {
  m_isImporting = true;
  Q_EMIT stateChanged();
  m_switchSteps->request(
      "import", [](const ScreenEnvironment& environment) {
        return environment.telemetry ? environment.telemetry->importNewEvents() : PaddoxTelemetryImportResult{};
      },
      [this, then = std::move(then)](LoadResult<PaddoxTelemetryImportResult> result) {
        m_isImporting = false;
        storeImportOutcome(result);
        if (then) then();
      });
}

void TelemetrySettingsModel::setTelemetryEnabled(bool on) {
  if (!ensureRunners()) return;
  // A step of an older switch still under way goes no further.
  m_isImporting = false;
  const ScreenEnvironment environment = m_context->environment();
  if (!featureEnabled()) {
    m_context->setBoolPreference(kEnabledKey, false);
    if (environment.telemetry) environment.telemetry->stopAutomaticImport();
    setMessage({});
    switchStepStatus({});
    return;
  }
  m_context->setBoolPreference(kEnabledKey, on);
  if (!on && environment.telemetry) environment.telemetry->stopAutomaticImport();
  setMessage(on ? QStringLiteral("Turning on Paddox work tracking…")
                : QStringLiteral("Turning off Paddox work tracking…"));
  switchStepStatus([this, on] {
    if (!on) {
      setMessage(QStringLiteral("Paddox work tracking is off."));
      switchStepStatus({});
      return;
    }
    setMessage(QStringLiteral("Paddox work tracking is on. Keep the Paddox bridge running to collect focus intervals."));
    switchStepImport([this] {
      switchStepStatus([this] { openDashboard(); });
    });
  });
}

void TelemetrySettingsModel::importNow() {
  if (!ensureRunners()) return;
  if (!featureEnabled()) {
    if (const auto telemetry = m_context->environment().telemetry) telemetry->stopAutomaticImport();
    return;
  }
  if (!enabled()) {
    setMessage(QStringLiteral("Enable Paddox telemetry before importing."));
    refreshStatus();
    return;
  }
  m_isImporting = true;
  Q_EMIT stateChanged();
  m_import->request(
      "import", [](const ScreenEnvironment& environment) {
        return environment.telemetry ? environment.telemetry->importNewEvents() : PaddoxTelemetryImportResult{};
      },
      [this](LoadResult<PaddoxTelemetryImportResult> result) {
        m_isImporting = false;
        storeImportOutcome(result);
        refreshStatus();
      });
}

void TelemetrySettingsModel::openDashboard() {
  if (m_context && featureEnabled()) m_context->navigate(NavigationDestination::paddox);
}

}  // namespace kelvra
