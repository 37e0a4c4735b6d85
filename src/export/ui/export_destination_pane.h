#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>
#include <QVariantList>
#include <optional>
#include <string>

#include "export/settings/export_settings.h"
#include "export/ui/export_option_list_model.h"
#include "export/ui/export_run_controller.h"

namespace kelvra {

class ExportsViewModel;

// The Destination pane: a local folder (chosen, typed or the default) or the
// external API form with its secret in the keyring, and the two file-name
// templates. Every way a destination reaches the settings goes through
// saveDeliveryDestination.
class ExportDestinationPane : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The export workspace owns its panes.")
  Q_PROPERTY(QString deliveryKind READ deliveryKind WRITE setDeliveryKind NOTIFY deliveryChanged)
  Q_PROPERTY(QString folderName READ folderName NOTIFY deliveryChanged)
  Q_PROPERTY(QString folderPath READ folderPath NOTIFY deliveryChanged)
  Q_PROPERTY(bool hasChosenFolder READ hasChosenFolder NOTIFY deliveryChanged)
  Q_PROPERTY(QString resetFolderTooltip READ resetFolderTooltip CONSTANT)
  Q_PROPERTY(QString chooserStartFolder READ chooserStartFolder NOTIFY deliveryChanged)
  // Why the folder typed or chosen last was not taken; empty once one is.
  Q_PROPERTY(QString folderError READ folderError NOTIFY deliveryChanged)
  Q_PROPERTY(bool showSensitiveWarning READ showSensitiveWarning NOTIFY deliveryChanged)
  Q_PROPERTY(QString exportFilenameTemplate READ exportFilenameTemplate NOTIFY deliveryChanged)
  Q_PROPERTY(
      QString autoExportFilenameTemplate READ autoExportFilenameTemplate NOTIFY deliveryChanged)
  Q_PROPERTY(QString manualFilenameSuffix READ manualFilenameSuffix NOTIFY deliveryChanged)
  Q_PROPERTY(QString autoFilenameSuffix READ autoFilenameSuffix NOTIFY deliveryChanged)
  Q_PROPERTY(QString autoExportFileName READ autoExportFileName NOTIFY deliveryChanged)

  // External API form.
  Q_PROPERTY(QString apiEndpoint READ apiEndpoint WRITE setApiEndpoint NOTIFY apiChanged)
  Q_PROPERTY(QString apiMethod READ apiMethod WRITE setApiMethod NOTIFY apiChanged)
  Q_PROPERTY(QString apiBodyMode READ apiBodyMode WRITE setApiBodyMode NOTIFY apiChanged)
  Q_PROPERTY(QString apiAuthMode READ apiAuthMode WRITE setApiAuthMode NOTIFY apiChanged)
  Q_PROPERTY(
      QString apiKeyHeaderName READ apiKeyHeaderName WRITE setApiKeyHeaderName NOTIFY apiChanged)
  Q_PROPERTY(int apiRetryCount READ apiRetryCount WRITE setApiRetryCount NOTIFY apiChanged)
  Q_PROPERTY(
      int apiTimeoutSeconds READ apiTimeoutSeconds WRITE setApiTimeoutSeconds NOTIFY apiChanged)
  Q_PROPERTY(kelvra::ExportOptionListModel* customHeaders READ customHeaders CONSTANT)
  Q_PROPERTY(QString apiSecretInput READ apiSecretInput WRITE setApiSecretInput NOTIFY apiChanged)
  Q_PROPERTY(bool canSaveSecret READ canSaveSecret NOTIFY apiChanged)
  Q_PROPERTY(bool apiHasSavedSecret READ apiHasSavedSecret NOTIFY apiChanged)
  Q_PROPERTY(bool isSecretBusy READ isSecretBusy NOTIFY apiChanged)
  Q_PROPERTY(QString secretPlaceholder READ secretPlaceholder NOTIFY apiChanged)
  Q_PROPERTY(QString apiStatusMessage READ apiStatusMessage NOTIFY apiChanged)
  Q_PROPERTY(bool apiStatusIsError READ apiStatusIsError NOTIFY apiChanged)
  Q_PROPERTY(bool isTestingAPI READ isTestingAPI NOTIFY apiChanged)
  Q_PROPERTY(QVariantList methodOptions READ methodOptions CONSTANT)
  Q_PROPERTY(QVariantList bodyModeOptions READ bodyModeOptions CONSTANT)
  Q_PROPERTY(QVariantList authModeOptions READ authModeOptions CONSTANT)

 public:
  explicit ExportDestinationPane(ExportsViewModel& workspace);
  ~ExportDestinationPane() override;

  // Once, from the workspace's context: follows the run's secret saves.
  void start();
  // The form's destination and file names as the settings hold them.
  void initialize(const ExportSettings& settings);
  // Once per visit: the delivery destination from the settings, the file-name
  // templates and whether the keyring holds the API secret (on a worker).
  void hydrate();

  QString deliveryKind() const;
  // Switching shows the other section; nothing is saved.
  void setDeliveryKind(const QString& raw);
  QString folderName() const;
  QString folderPath() const;
  bool hasChosenFolder() const;
  QString resetFolderTooltip() const;
  QString chooserStartFolder() const;
  bool showSensitiveWarning() const;
  const QString& exportFilenameTemplate() const;
  const QString& autoExportFilenameTemplate() const;
  QString manualFilenameSuffix() const;
  QString autoFilenameSuffix() const;
  QString autoExportFileName() const;
  Q_INVOKABLE QString sanitizedFilename(const QString& text, const QString& fallback) const;
  // The folder chooser's answer: saves the folder as the local destination.
  Q_INVOKABLE void setExportDirectory(const QString& path);
  Q_INVOKABLE void resetExportDirectory();
  // A folder typed into the pane ("~" for home): taken when it is an
  // existing folder kelvra can write to, else folderError says why. The
  // last one typed wins.
  Q_INVOKABLE void submitTypedFolder(const QString& text);
  // The folder dialog could not be shown or gave no folder.
  Q_INVOKABLE void reportFolderProblem(const QString& message);
  QString folderError() const { return m_folderError; }
  // A folder as the panes show it: the default one when none is chosen, the
  // home folder as "~".
  QString shownFolder(const std::optional<std::string>& path) const;

  // The file-name fields commit when editing finishes (Enter, focus loss),
  // never per keystroke: a half-typed name must not rename the live files.
  Q_INVOKABLE void commitExportFilenameTemplate(const QString& text);
  Q_INVOKABLE void commitAutoExportFilenameTemplate(const QString& text);

  // External API form.
  QString apiEndpoint() const;
  void setApiEndpoint(const QString& text);
  QString apiMethod() const;
  void setApiMethod(const QString& raw);
  QString apiBodyMode() const;
  void setApiBodyMode(const QString& raw);
  QString apiAuthMode() const;
  void setApiAuthMode(const QString& raw);
  QString apiKeyHeaderName() const;
  void setApiKeyHeaderName(const QString& text);
  int apiRetryCount() const;
  void setApiRetryCount(int count);
  int apiTimeoutSeconds() const;
  void setApiTimeoutSeconds(int seconds);
  ExportOptionListModel* customHeaders() { return &m_customHeaders; }
  QString apiSecretInput() const { return m_apiSecretInput; }
  void setApiSecretInput(const QString& text);
  bool canSaveSecret() const { return !m_apiSecretInput.trimmed().isEmpty() && !m_isSecretBusy; }
  bool apiHasSavedSecret() const { return m_apiHasSavedSecret; }
  bool isSecretBusy() const { return m_isSecretBusy; }
  QString secretPlaceholder() const;
  QString apiStatusMessage() const { return m_apiStatusMessage; }
  bool apiStatusIsError() const { return m_apiStatusIsError; }
  bool isTestingAPI() const { return m_isTestingAPI; }
  static QVariantList methodOptions();
  static QVariantList bodyModeOptions();
  static QVariantList authModeOptions();
  Q_INVOKABLE void addCustomHeader();
  Q_INVOKABLE void removeCustomHeader(const QString& id);
  Q_INVOKABLE void setCustomHeaderName(const QString& id, const QString& name);
  Q_INVOKABLE void setCustomHeaderValue(const QString& id, const QString& value);
  Q_INVOKABLE void setCustomHeaderEnabled(const QString& id, bool enabled);
  Q_INVOKABLE void saveAPISecret();
  Q_INVOKABLE void clearAPISecret();
  Q_INVOKABLE void saveAPIDestination();
  Q_INVOKABLE void testConnection();

  // The one way the destination reaches the settings: validated (the error
  // text when it does not), stored as the delivery destination, and, for the
  // external API, the pasted secret handed back for a worker to store.
  struct DestinationSave {
    std::optional<ExportDeliveryDestination> destination;
    std::optional<ExportRunController::PendingSecret> secret;
    std::string error;          // validation
    std::string settingsError;  // the settings write
  };
  DestinationSave saveDeliveryDestination();

  // A secret reached the keyring: the input empties, the form says so.
  void secretStored();
  void setSecretBusy(bool busy);
  void updateCustomHeaders();

 Q_SIGNALS:
  void deliveryChanged();
  void apiChanged();

 private:
  void persistFilenameTemplates();
  void removeAutoExportFiles(const std::string& baseName);
  void setApiStatus(const QString& message, bool isError);
  void apiDidChange();

  ExportsViewModel& m_workspace;
  bool m_apiHasSavedSecret = false;
  quint64 m_typedFolderGeneration = 0;
  QString m_folderError;
  quint64 m_secretCheck = 0;
  QString m_apiSecretInput;
  QString m_apiStatusMessage;
  bool m_apiStatusIsError = false;
  bool m_isTestingAPI = false;
  bool m_isSecretBusy = false;
  ExportOptionListModel m_customHeaders;
};

}  // namespace kelvra
