#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "export/export_coordinator.h"
#include "export/settings/export_settings.h"
#include "export/settings/external_api_credential_store.h"
#include "export/ui/export_filter_choice.h"
#include "store/screen_time_data_serving.h"

namespace kelvra {

// The export run, one at a time, owned by the composition root so that it
// outlives any one visit of the export screen: leaving the screen neither
// hides a running export nor loses its outcome. The run itself (a pasted
// secret into the keyring, the filter snapshot, the coordinator's run) goes
// on a worker; its progress is posted back per section and its outcome in
// one change. Cancelling stops the run at the coordinator's next check
// (before each section and each file) and ends an HTTP transfer or wait at
// once; a cancelled run is no failure. Main thread.
class ExportRunController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The application creates the export run.")
  Q_PROPERTY(bool isExporting READ isExporting NOTIFY stateChanged)
  // Cancel was pressed; the run ends at its next check.
  Q_PROPERTY(bool isCancelling READ isCancelling NOTIFY stateChanged)
  Q_PROPERTY(bool showSuccess READ showSuccess NOTIFY stateChanged)
  Q_PROPERTY(bool showError READ showError NOTIFY stateChanged)
  Q_PROPERTY(bool wasCancelled READ wasCancelled NOTIFY stateChanged)
  Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)
  Q_PROPERTY(double progressFraction READ progressFraction NOTIFY progressChanged)
  Q_PROPERTY(QString progressStatusText READ progressStatusText NOTIFY progressChanged)

 public:
  // A pasted secret, stored in the keyring before the export starts.
  struct PendingSecret {
    std::shared_ptr<ExternalAPIExportCredentialStoring> store;
    std::string secret;
    std::string credentialID;
  };

  // Everything a run needs, captured on the main thread; the worker touches
  // nothing else.
  struct Job {
    std::shared_ptr<ExportCoordinating> coordinator;
    std::shared_ptr<ScreenTimeDataServing> dataService;
    CombinedExportRequest request;
    std::vector<ExportFormat> formats;
    FilterSnapshot snapshot;  // the global filter with the export's dates
    ExportFilterChoice filters;
    ExportSettings settings;
    ExportDeliveryDestination destination = ExportDeliveryDestination::localFolder(std::nullopt);
    std::optional<PendingSecret> secret;
  };

  explicit ExportRunController(QObject* parent = nullptr);
  ~ExportRunController() override;

  // Clears the last outcome and the progress and starts the job on a worker;
  // false (nothing changes) while a run goes.
  bool start(Job job);
  // A run that ends before it reaches the coordinator (a destination that
  // does not validate, a settings write that failed): the outcome is this
  // failure and the progress stays reset. False while a run goes.
  bool startFailed(const std::string& message);
  Q_INVOKABLE void cancel();
  // A failure of something other than a run (a schedule whose destination
  // does not save) shown in the same banner; a success row stays.
  void reportFailure(const std::string& message);
  // Hides the failure banner.
  Q_INVOKABLE void dismissError();

  bool isExporting() const { return m_isExporting; }
  bool isCancelling() const { return m_isExporting && m_progress.isCancelled(); }
  bool showSuccess() const { return m_showSuccess; }
  bool showError() const { return m_showError; }
  bool wasCancelled() const { return m_wasCancelled; }
  QString errorMessage() const { return m_errorMessage; }
  const std::vector<ExportDeliveryResult>& lastDeliveryResults() const { return m_results; }
  const ExportProgress& progress() const { return m_progress; }
  double progressFraction() const { return m_progress.fraction(); }
  QString progressStatusText() const { return QString::fromStdString(m_progress.statusText()); }

 Q_SIGNALS:
  void stateChanged();
  void progressChanged();
  // The pending secret of a run is in the keyring now.
  void secretStored(const QString& credentialID);

 private:
  struct Outcome {
    std::vector<ExportDeliveryResult> results;
    std::optional<std::string> error;
    bool cancelled = false;
  };
  void reset();
  void finish(quint64 run, Outcome outcome);

  bool m_isExporting = false;
  bool m_showSuccess = false;
  bool m_showError = false;
  bool m_wasCancelled = false;
  QString m_errorMessage;
  std::vector<ExportDeliveryResult> m_results;
  ExportProgress m_progress;
  quint64 m_run = 0;
  std::optional<std::stop_source> m_stop;
};

}  // namespace kelvra
