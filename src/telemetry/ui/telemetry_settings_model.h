#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

#include "telemetry/paddox_telemetry_types.h"
#include "telemetry/ui/telemetry_rows.h"
#include "ui/screen/screen_context.h"
#include "ui/screen/screen_load_runner.h"

namespace kelvra {

// The settings window's Paddox Telemetry pane: the switch, the import's
// status and the way to the dashboard. Switching on imports once and opens
// the dashboard; a newer switch stops an older one at its next step, so on
// then off neither imports nor opens anything. The program never runs the
// bridge command: the pane shows it to copy. Status and import run on
// workers in the settings screen's scope. Main thread.
class TelemetrySettingsModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(kelvra::ScreenContext* context READ context WRITE setContext NOTIFY contextChanged)
  Q_PROPERTY(bool featureEnabled READ featureEnabled NOTIFY contextChanged)
  Q_PROPERTY(bool enabled READ enabled NOTIFY stateChanged)
  Q_PROPERTY(QString stateLine READ stateLine NOTIFY stateChanged)
  Q_PROPERTY(bool hasStatus READ hasStatus NOTIFY stateChanged)
  Q_PROPERTY(QList<kelvra::PaddoxStatusRow> statusRows READ statusRows NOTIFY stateChanged)
  Q_PROPERTY(QList<kelvra::PaddoxStatusRow> repoRows READ repoRows NOTIFY stateChanged)
  Q_PROPERTY(QString bridgeCommand READ bridgeCommand CONSTANT)
  Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY stateChanged)
  Q_PROPERTY(bool statusMessageIsError READ statusMessageIsError NOTIFY stateChanged)
  Q_PROPERTY(bool isImporting READ isImporting NOTIFY stateChanged)
  Q_PROPERTY(QString syncText READ syncText NOTIFY stateChanged)

 public:
  explicit TelemetrySettingsModel(QObject* parent = nullptr);

  ScreenContext* context() const { return m_context; }
  void setContext(ScreenContext* context);

  bool featureEnabled() const;
  bool enabled() const;
  QString stateLine() const;
  bool hasStatus() const { return m_status.has_value(); }
  QList<PaddoxStatusRow> statusRows() const;
  QList<PaddoxStatusRow> repoRows() const;
  static QString bridgeCommand();
  QString statusMessage() const { return m_statusMessage; }
  bool statusMessageIsError() const;
  bool isImporting() const { return m_isImporting; }
  QString syncText() const;

  // The pane came on screen.
  Q_INVOKABLE void refreshStatus();
  Q_INVOKABLE void setTelemetryEnabled(bool on);
  Q_INVOKABLE void importNow();
  Q_INVOKABLE void openDashboard();

 Q_SIGNALS:
  void contextChanged();
  void stateChanged();

 private:
  // The steps of a switch run on their own lane: a newer switch supersedes
  // the step under way, so the older sequence never goes on.
  void switchStepStatus(std::function<void()> then);
  void switchStepImport(std::function<void()> then);
  void storeImportOutcome(const LoadResult<PaddoxTelemetryImportResult>& result);
  void setMessage(const QString& message);
  bool ensureRunners();

  QPointer<ScreenContext> m_context;
  std::unique_ptr<ScreenLoadRunner> m_statusLoad;
  std::unique_ptr<ScreenLoadRunner> m_switchSteps;
  std::unique_ptr<ScreenLoadRunner> m_import;
  std::optional<PaddoxTelemetryStatus> m_status;
  QString m_statusMessage;
  bool m_isImporting = false;
};

}  // namespace kelvra
