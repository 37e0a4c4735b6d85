#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/clock.h"
#include "export/kelvra_export_preview.h"
#include "export/settings/export_filter_preset.h"
#include "export/settings/export_settings.h"
#include "export/ui/export_form.h"
#include "export/ui/export_option_list_model.h"
#include "export/ui/export_run_controller.h"
#include "export/ui/export_screen_services.h"
#include "export/ui/preset_editor_model.h"
#include "store/local_calendar.h"
#include "ui/kit/controls/date_time_locale.h"
#include "ui/screen/screen_context.h"
#include "ui/screen/screen_load_runner.h"

namespace kelvra {

// The export workspace: the state of one visit of the export screen (its
// form, filters, range, preview and delivery settings), filled from the
// saved export settings, the schedule and the keyring each time the screen
// appears, plus the shared run. QML lays it out; every decision is here.
//
// Saves happen on user edits only (format, sections, range, committed file
// names, folder, presets), never on the assignments of creation or
// hydration; every save that fails shows in the notice row. Loads, previews,
// runs and keyring calls go to workers; results that come back after a newer
// request, or after the screen is gone, are dropped. Main thread.
class ExportsViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(kelvra::ScreenContext* context READ context WRITE setContext NOTIFY contextChanged)
  Q_PROPERTY(kelvra::ExportRunController* run READ run NOTIFY contextChanged)
  Q_PROPERTY(bool isReady READ isReady NOTIFY contextChanged)
  // A failed save: "Export settings could not be saved: <reason>"; empty: none.
  Q_PROPERTY(QString noticeText READ noticeText NOTIFY noticeChanged)

  // Sidebar.
  Q_PROPERTY(
      QString exportSearchText READ exportSearchText WRITE setExportSearchText NOTIFY paneChanged)
  Q_PROPERTY(kelvra::ExportOptionListModel* paneRows READ paneRows CONSTANT)
  Q_PROPERTY(QString selectedExportPane READ selectedExportPane WRITE setSelectedExportPane NOTIFY
                 paneChanged)
  Q_PROPERTY(QString selectedPaneTitle READ selectedPaneTitle NOTIFY paneChanged)
  Q_PROPERTY(QString selectedPaneSubtitle READ selectedPaneSubtitle NOTIFY paneChanged)
  Q_PROPERTY(QString selectedPaneSymbol READ selectedPaneSymbol NOTIFY paneChanged)
  Q_PROPERTY(QString modeTitle READ modeTitle NOTIFY formChanged)
  Q_PROPERTY(QString modeSymbol READ modeSymbol NOTIFY formChanged)
  Q_PROPERTY(QString formatsSummary READ formatsSummary NOTIFY formChanged)
  Q_PROPERTY(QString formatsSymbol READ formatsSymbol NOTIFY formChanged)
  Q_PROPERTY(QString formatsList READ formatsList NOTIFY formChanged)
  Q_PROPERTY(int sectionCount READ sectionCount NOTIFY formChanged)
  Q_PROPERTY(QString sectionCountText READ sectionCountText NOTIFY formChanged)
  Q_PROPERTY(QString exportButtonTitle READ exportButtonTitle NOTIFY formChanged)
  Q_PROPERTY(bool canPreview READ canPreview NOTIFY actionsChanged)
  Q_PROPERTY(bool canExport READ canExport NOTIFY actionsChanged)

  // Date range.
  Q_PROPERTY(QString dateRangeSummary READ dateRangeSummary NOTIFY rangeChanged)
  Q_PROPERTY(bool hasCustomDateRange READ hasCustomDateRange NOTIFY rangeChanged)
  Q_PROPERTY(bool showDatePicker READ showDatePicker WRITE setShowDatePicker NOTIFY rangeChanged)
  Q_PROPERTY(QString rangeStartDay READ rangeStartDay NOTIFY rangeChanged)
  Q_PROPERTY(QString rangeEndDay READ rangeEndDay NOTIFY rangeChanged)

  // Configure.
  Q_PROPERTY(QString exportMode READ exportMode NOTIFY formChanged)
  Q_PROPERTY(kelvra::ExportOptionListModel* modeCards READ modeCards CONSTANT)
  Q_PROPERTY(kelvra::ExportOptionListModel* formatCards READ formatCards CONSTANT)
  Q_PROPERTY(kelvra::ExportOptionListModel* sectionTiles READ sectionTiles CONSTANT)
  Q_PROPERTY(QStringList sectionGroupTitles READ sectionGroupTitles CONSTANT)
  Q_PROPERTY(QString selectedFormat READ selectedFormat NOTIFY formChanged)

  // Filters.
  Q_PROPERTY(kelvra::ExportOptionListModel* presetCards READ presetCards CONSTANT)
  Q_PROPERTY(QString selectedPresetId READ selectedPresetId NOTIFY filtersChanged)
  Q_PROPERTY(bool showPresetSummary READ showPresetSummary NOTIFY filtersChanged)
  Q_PROPERTY(QString presetSummary READ presetSummary NOTIFY filtersChanged)
  Q_PROPERTY(QString presetDescription READ presetDescription NOTIFY filtersChanged)
  Q_PROPERTY(int selectedAppCount READ selectedAppCount NOTIFY filtersChanged)
  Q_PROPERTY(int selectedCategoryCount READ selectedCategoryCount NOTIFY filtersChanged)
  Q_PROPERTY(QString appsStatusText READ appsStatusText NOTIFY filtersChanged)
  Q_PROPERTY(QString categoriesStatusText READ categoriesStatusText NOTIFY filtersChanged)
  Q_PROPERTY(QString selectedAppsSummary READ selectedAppsSummary NOTIFY filtersChanged)
  Q_PROPERTY(QString selectedCategoriesSummary READ selectedCategoriesSummary NOTIFY filtersChanged)
  Q_PROPERTY(bool showAppPicker READ showAppPicker WRITE setShowAppPicker NOTIFY filtersChanged)
  Q_PROPERTY(bool showCategoryPicker READ showCategoryPicker WRITE setShowCategoryPicker NOTIFY
                 filtersChanged)
  Q_PROPERTY(kelvra::ExportOptionListModel* appSelectionRows READ appSelectionRows CONSTANT)
  Q_PROPERTY(
      kelvra::ExportOptionListModel* categorySelectionRows READ categorySelectionRows CONSTANT)
  Q_PROPERTY(QString appSelectionCountText READ appSelectionCountText NOTIFY filtersChanged)
  Q_PROPERTY(
      QString categorySelectionCountText READ categorySelectionCountText NOTIFY filtersChanged)
  Q_PROPERTY(QStringList availableApps READ availableApps NOTIFY availableDataChanged)
  Q_PROPERTY(QStringList availableCategories READ availableCategories NOTIFY availableDataChanged)
  Q_PROPERTY(bool isLoadingAvailableData READ isLoadingAvailableData NOTIFY availableDataChanged)

  // Preview.
  Q_PROPERTY(bool showPreview READ showPreview WRITE setShowPreview NOTIFY previewChanged)
  Q_PROPERTY(bool isLoadingPreview READ isLoadingPreview NOTIFY previewChanged)
  Q_PROPERTY(bool hasPreviewError READ hasPreviewError NOTIFY previewChanged)
  Q_PROPERTY(QString previewErrorMessage READ previewErrorMessage NOTIFY previewChanged)
  // [{id, filename, formatName, sizeLabel, content, isTruncated, truncationNote}]
  Q_PROPERTY(QVariantList previewFiles READ previewFiles NOTIFY previewChanged)
  Q_PROPERTY(QStringList previewWarnings READ previewWarnings NOTIFY previewChanged)
  Q_PROPERTY(QString previewSummaryLine READ previewSummaryLine NOTIFY previewChanged)
  Q_PROPERTY(QString previewSubtitle READ previewSubtitle NOTIFY formChanged)
  Q_PROPERTY(QString previewFileSymbol READ previewFileSymbol NOTIFY formChanged)
  Q_PROPERTY(QString copiedPreviewFileID READ copiedPreviewFileID NOTIFY previewChanged)

  // Destination.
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

  // Automation.
  Q_PROPERTY(bool hasSchedule READ hasSchedule NOTIFY automationChanged)
  Q_PROPERTY(bool scheduleEnabled READ scheduleEnabled NOTIFY automationChanged)
  Q_PROPERTY(QString scheduleButtonTitle READ scheduleButtonTitle NOTIFY automationChanged)
  Q_PROPERTY(QString automationNote READ automationNote NOTIFY automationChanged)
  Q_PROPERTY(bool liveAutoExportEnabled READ isFormattedAutoExportEnabled NOTIFY automationChanged)
  Q_PROPERTY(QString liveAutoExportStateText READ liveAutoExportStateText NOTIFY automationChanged)
  Q_PROPERTY(
      QString liveAutoExportStatusLine READ liveAutoExportStatusLine NOTIFY automationChanged)
  Q_PROPERTY(bool showRawInputWarning READ showRawInputWarning NOTIFY automationChanged)
  Q_PROPERTY(int scheduleHourValue READ scheduleHour NOTIFY automationChanged)
  Q_PROPERTY(int scheduleMinuteValue READ scheduleMinute NOTIFY automationChanged)
  Q_PROPERTY(QString scheduleRangeValue READ scheduleRangeValue NOTIFY automationChanged)
  Q_PROPERTY(QVariantList scheduleRangeOptions READ scheduleRangeOptions CONSTANT)
  Q_PROPERTY(QString scheduleDescriptionLine READ scheduleDescriptionLine NOTIFY automationChanged)
  Q_PROPERTY(bool hasLastRun READ hasLastRun NOTIFY automationChanged)
  Q_PROPERTY(bool lastRunSucceeded READ lastRunSucceeded NOTIFY automationChanged)
  Q_PROPERTY(QString lastRunText READ lastRunText NOTIFY automationChanged)
  Q_PROPERTY(bool isRunningScheduleNow READ isRunningScheduleNow NOTIFY automationChanged)

  // Run pane and results card.
  Q_PROPERTY(QString runStatusTitle READ runStatusTitle NOTIFY runChanged)
  Q_PROPERTY(QString runSummary READ runSummary NOTIFY runChanged)
  Q_PROPERTY(QString runHint READ runHint NOTIFY runChanged)
  Q_PROPERTY(bool showResultsCard READ showResultsCard NOTIFY runChanged)
  Q_PROPERTY(bool showSuccessRow READ showSuccessRow NOTIFY runChanged)
  Q_PROPERTY(QString resultsTitle READ resultsTitle NOTIFY runChanged)
  Q_PROPERTY(QString resultsSubtitle READ resultsSubtitle NOTIFY runChanged)
  Q_PROPERTY(QString resultsEndpoint READ resultsEndpoint NOTIFY runChanged)
  Q_PROPERTY(bool canShowFiles READ canShowFiles NOTIFY runChanged)

  // The preset editor while it is open; null otherwise.
  Q_PROPERTY(kelvra::PresetEditorModel* presetEditor READ presetEditor NOTIFY presetEditingChanged)

 public:
  // Copy feedback lasts this long after the newest copy of a file.
  static constexpr int kCopiedFeedbackMs = 1400;

  explicit ExportsViewModel(QObject* parent = nullptr);
  ~ExportsViewModel() override;

  ScreenContext* context() const { return m_context; }
  // Once: the screen's context. Builds the state from the saved settings and
  // runs the screen task (hydration, then the data load).
  void setContext(ScreenContext* context);
  ExportRunController* run() const { return m_run; }
  bool isReady() const { return m_context != nullptr; }
  QString noticeText() const { return m_noticeText; }
  Q_INVOKABLE void dismissNotice();

  // Every symbol name this view model hands to its views.
  static QStringList symbolNames();

  // Sidebar and actions.
  QString exportSearchText() const { return m_exportSearchText; }
  void setExportSearchText(const QString& text);
  ExportOptionListModel* paneRows() { return &m_paneRows; }
  QString selectedExportPane() const {
    return QString::fromStdString(rawValue(m_selectedExportPane));
  }
  void setSelectedExportPane(const QString& raw);
  QString selectedPaneTitle() const { return QString::fromStdString(title(m_selectedExportPane)); }
  QString selectedPaneSubtitle() const {
    return QString::fromStdString(subtitle(m_selectedExportPane));
  }
  QString selectedPaneSymbol() const {
    return QString::fromStdString(symbolName(m_selectedExportPane));
  }
  QString modeTitle() const { return QString::fromStdString(title(m_exportMode)); }
  QString modeSymbol() const { return QString::fromStdString(symbolName(m_exportMode)); }
  QString formatsSummary() const;
  QString formatsSymbol() const;
  QString formatsList() const;
  int sectionCount() const { return static_cast<int>(m_sectionSelection.sections.size()); }
  QString sectionCountText() const;
  QString exportButtonTitle() const;
  bool canPreview() const;
  bool canExport() const;
  // Preview: selects the Run pane, opens the sheet and builds the preview.
  Q_INVOKABLE void startPreview();
  // Export: selects the Run pane and starts the run.
  Q_INVOKABLE void startExport();
  Q_INVOKABLE void cancelExport();

  // Date range.
  QString dateRangeSummary() const;
  bool hasCustomDateRange() const { return m_customStartDate || m_customEndDate; }
  bool showDatePicker() const { return m_showDatePicker; }
  void setShowDatePicker(bool shown);
  QString rangeStartDay() const;
  QString rangeEndDay() const;
  // Copies the global range into the custom one and opens the picker.
  Q_INVOKABLE void beginDateRangeEditing();
  Q_INVOKABLE void setRangeStartDay(const QString& dayKey);
  Q_INVOKABLE void setRangeEndDay(const QString& dayKey);
  Q_INVOKABLE void applyQuickSelect(const QString& raw);
  Q_INVOKABLE void resetDateRange();

  // Configure.
  QString exportMode() const { return QString::fromStdString(rawValue(m_exportMode)); }
  ExportOptionListModel* modeCards() { return &m_modeCards; }
  ExportOptionListModel* formatCards() { return &m_formatCards; }
  ExportOptionListModel* sectionTiles() { return &m_sectionTiles; }
  QStringList sectionGroupTitles() const;
  QString selectedFormat() const { return QString::fromStdString(rawValue(m_formats.primary)); }
  Q_INVOKABLE void selectExportMode(const QString& raw);
  Q_INVOKABLE void toggleFormat(const QString& raw);
  Q_INVOKABLE void toggleSection(const QString& raw);

  // Filters.
  ExportOptionListModel* presetCards() { return &m_presetCards; }
  QString selectedPresetId() const {
    return QString::fromStdString(m_selectedPresetId.value_or(""));
  }
  bool showPresetSummary() const;
  QString presetSummary() const;
  QString presetDescription() const;
  int selectedAppCount() const { return static_cast<int>(m_selectedApps.size()); }
  int selectedCategoryCount() const { return static_cast<int>(m_selectedCategories.size()); }
  QString appsStatusText() const;
  QString categoriesStatusText() const;
  QString selectedAppsSummary() const;
  QString selectedCategoriesSummary() const;
  bool showAppPicker() const { return m_showAppPicker; }
  void setShowAppPicker(bool shown);
  bool showCategoryPicker() const { return m_showCategoryPicker; }
  void setShowCategoryPicker(bool shown);
  ExportOptionListModel* appSelectionRows() { return &m_appRows; }
  ExportOptionListModel* categorySelectionRows() { return &m_categoryRows; }
  QString appSelectionCountText() const;
  QString categorySelectionCountText() const;
  QStringList availableApps() const { return m_availableApps; }
  QStringList availableCategories() const { return m_availableCategories; }
  bool isLoadingAvailableData() const;
  // "" selects All Data.
  Q_INVOKABLE void selectPreset(const QString& id);
  Q_INVOKABLE void createNewPreset();
  Q_INVOKABLE void editPreset(const QString& id);
  Q_INVOKABLE void duplicatePreset(const QString& id);
  Q_INVOKABLE void deletePreset(const QString& id);
  Q_INVOKABLE void clearSelectedApps();
  Q_INVOKABLE void clearSelectedCategories();
  Q_INVOKABLE void toggleApp(const QString& app);
  Q_INVOKABLE void toggleCategory(const QString& category);
  Q_INVOKABLE void selectAllApps();
  Q_INVOKABLE void clearAllApps();
  Q_INVOKABLE void selectAllCategories();
  Q_INVOKABLE void clearAllCategories();
  // Icons load as a row of the app sheet appears, not all at once.
  Q_INVOKABLE void prefetchAppIcon(const QString& app);

  // Preview.
  bool showPreview() const { return m_showPreview; }
  // Closing the sheet cancels a build still going.
  void setShowPreview(bool shown);
  bool isLoadingPreview() const { return m_isLoadingPreview; }
  bool hasPreviewError() const { return m_previewErrorMessage.has_value(); }
  QString previewErrorMessage() const {
    return QString::fromStdString(m_previewErrorMessage.value_or(""));
  }
  QVariantList previewFiles() const;
  QStringList previewWarnings() const;
  QString previewSummaryLine() const;
  QString previewSubtitle() const;
  QString previewFileSymbol() const;
  QString copiedPreviewFileID() const { return m_copiedPreviewFileID; }
  Q_INVOKABLE void buildPreview();
  Q_INVOKABLE void copyPreviewFile(const QString& id);

  // Destination.
  QString deliveryKind() const { return QString::fromStdString(rawValue(m_selectedDeliveryKind)); }
  // Switching shows the other section; nothing is saved.
  void setDeliveryKind(const QString& raw);
  QString folderName() const;
  QString folderPath() const;
  bool hasChosenFolder() const { return m_exportDirectory.has_value(); }
  QString resetFolderTooltip() const;
  QString chooserStartFolder() const;
  bool showSensitiveWarning() const;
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

  // External API form.
  QString apiEndpoint() const { return QString::fromStdString(m_apiDestination.endpointURLString); }
  void setApiEndpoint(const QString& text);
  QString apiMethod() const { return QString::fromStdString(rawValue(m_apiDestination.method)); }
  void setApiMethod(const QString& raw);
  QString apiBodyMode() const {
    return QString::fromStdString(rawValue(m_apiDestination.bodyMode));
  }
  void setApiBodyMode(const QString& raw);
  QString apiAuthMode() const {
    return QString::fromStdString(rawValue(m_apiDestination.authMode));
  }
  void setApiAuthMode(const QString& raw);
  QString apiKeyHeaderName() const {
    return QString::fromStdString(m_apiDestination.apiKeyHeaderName);
  }
  void setApiKeyHeaderName(const QString& text);
  int apiRetryCount() const { return static_cast<int>(m_apiDestination.retryCount); }
  void setApiRetryCount(int count);
  int apiTimeoutSeconds() const { return static_cast<int>(m_apiDestination.timeoutSeconds); }
  void setApiTimeoutSeconds(int seconds);
  ExportOptionListModel* customHeaders() { return &m_customHeaders; }
  QString apiSecretInput() const { return m_apiSecretInput; }
  void setApiSecretInput(const QString& text);
  bool canSaveSecret() const { return !m_apiSecretInput.trimmed().isEmpty() && !m_isSecretBusy; }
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

  // Automation.
  bool hasSchedule() const;
  bool scheduleEnabled() const;
  QString scheduleButtonTitle() const;
  QString automationNote() const;
  QString liveAutoExportStateText() const;
  QString liveAutoExportStatusLine() const;
  bool showRawInputWarning() const;
  QString scheduleRangeValue() const { return QString::fromStdString(rawValue(m_scheduleRange)); }
  static QVariantList scheduleRangeOptions();
  QString scheduleDescriptionLine() const;
  bool hasLastRun() const;
  bool lastRunSucceeded() const;
  QString lastRunText() const;
  bool isRunningScheduleNow() const;
  // The switch saves at once and snaps back when its save fails.
  Q_INVOKABLE void setLiveAutoExportEnabled(bool enabled);
  Q_INVOKABLE void setScheduleEnabled(bool enabled);
  // Only shapes the next saved schedule; saves nothing.
  Q_INVOKABLE void setScheduleTime(int hour, int minute);
  Q_INVOKABLE void setScheduleRangeRaw(const QString& raw);
  Q_INVOKABLE void saveSchedule();
  Q_INVOKABLE void runScheduleNow();
  Q_INVOKABLE void removeSchedule();

  // Run pane and results card.
  QString runStatusTitle() const;
  QString runSummary() const;
  QString runHint() const;
  bool showResultsCard() const;
  bool showSuccessRow() const;
  QString resultsTitle() const;
  QString resultsSubtitle() const;
  QString resultsEndpoint() const;
  bool canShowFiles() const;
  // Shows the exported local files in the file manager, all in one request.
  Q_INVOKABLE void showExportedFiles();

  PresetEditorModel* presetEditor() const { return m_presetEditor.get(); }

  // What the tests and the later panes read.
  const ExportFormatSelection& formats() const { return m_formats; }
  const ExportSectionSelection& sectionSelection() const { return m_sectionSelection; }
  ExportMode mode() const { return m_exportMode; }
  ExportAutomationFormState automationFormState() const;
  const std::optional<ExportAutomationFormState>& hydratedAutomationState() const {
    return m_hydratedAutomationState;
  }
  bool isFormattedAutoExportEnabled() const { return m_isFormattedAutoExportEnabled; }
  int scheduleHour() const { return m_scheduleHour; }
  int scheduleMinute() const { return m_scheduleMinute; }
  RelativeDateRange scheduleRange() const { return m_scheduleRange; }
  void setScheduleRange(RelativeDateRange range);
  std::optional<Date> customStartDate() const { return m_customStartDate; }
  std::optional<Date> customEndDate() const { return m_customEndDate; }
  const std::set<std::string>& selectedApps() const { return m_selectedApps; }
  const std::set<std::string>& selectedCategories() const { return m_selectedCategories; }
  std::optional<ExportFilterPreset> selectedPreset() const;
  const std::optional<ExportFilterPreset>& editingPreset() const { return m_editingPreset; }
  const std::vector<ExportFilterPreset>& savedPresets() const;
  // The preset editor's result: updates or adds it, selects it, closes the editor.
  void savePreset(ExportFilterPreset preset);
  void cancelPresetEditing();
  const std::optional<KelvraExportPreview>& exportPreview() const { return m_exportPreview; }
  ExportDeliveryKind selectedDeliveryKind() const { return m_selectedDeliveryKind; }
  const std::optional<std::string>& exportDirectory() const { return m_exportDirectory; }
  const ExternalAPIExportDestination& apiDestination() const { return m_apiDestination; }
  bool apiHasSavedSecret() const { return m_apiHasSavedSecret; }
  const QString& exportFilenameTemplate() const { return m_exportFilenameTemplate; }
  const QString& autoExportFilenameTemplate() const { return m_autoExportFilenameTemplate; }

  // The global filter with the export's dates; the Filters pane's choices are
  // added on the worker (finishExportSnapshot).
  FilterSnapshot exportSnapshotBase() const;
  ExportFilterChoice filterChoice() const;
  CombinedExportRequest combinedExportRequest() const;

  // The file-name fields commit when editing finishes (Enter, focus loss),
  // never per keystroke: a half-typed name must not rename the live files.
  Q_INVOKABLE void commitExportFilenameTemplate(const QString& text);
  Q_INVOKABLE void commitAutoExportFilenameTemplate(const QString& text);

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

  // Saves the automation settings when the form or the switch calls for it
  // (decideAutomationSave); asks for a snapshot write after 1 s when on.
  // Answers whether the settings were written (or did not need to be).
  bool persistAutomationSettings(bool force, bool enableLiveAutoExport,
                                 std::optional<bool> liveAutoExportEnabled);

 Q_SIGNALS:
  void contextChanged();
  void noticeChanged();
  void paneChanged();
  void formChanged();
  void actionsChanged();
  void rangeChanged();
  void filtersChanged();
  void availableDataChanged();
  void previewChanged();
  void deliveryChanged();
  void automationChanged();
  // The preset editor opens (editingPreset is set) or closes.
  void presetEditingChanged();
  void apiChanged();
  void runChanged();

 private:
  void initializeFromSettings();
  void prepareScreen();
  void hydrateAutomationState();
  void hydrateDeliveryDestination();
  void loadAvailableData();
  void applyAutomationFormState(const ExportAutomationFormState& state);
  void persistFilenameTemplates(const QString& previousManual, const QString& previousAuto);
  void removeAutoExportFiles(const std::string& baseName);

  ExportSettings loadSettings() const;
  // Saves; a failure goes to the notice row. Answers whether it was written.
  bool saveSettings(const ExportSettings& settings);
  void showNotice(const QString& text);
  void requestSnapshotWrite(double delaySeconds);
  const Clock& clock() const;
  Date now() const { return clock().now(); }
  Date rangeStart() const;
  Date rangeEnd() const;

  void updatePaneRows();
  void updateFormCards();
  void updatePresetCards();
  void updateSelectionRows();
  void formDidChange();
  void filtersDidChange();
  void setSectionSelection(std::vector<ExportSection> sections, bool userEdit);
  void setFormats(ExportFormatSelection formats, bool userEdit);
  QString shortAppName(const QString& app) const;
  QStringList sortedApps(const QStringList& apps) const;
  void setPreviewLoading(bool loading);
  void savePresetStoreResult(bool written);
  void openPresetEditor(ExportFilterPreset preset);
  void closePresetEditor();
  void setApiStatus(const QString& message, bool isError);
  void apiDidChange();
  void updateCustomHeaders();
  void secretStored();
  void continueSchedule(const ExportDeliveryDestination& destination);
  void setSecretBusy(bool busy);
  QString shownFolder(const std::optional<std::string>& path) const;

  QPointer<ScreenContext> m_context;
  ExportScreenServices m_services;
  QPointer<ExportRunController> m_run;
  LocalCalendar m_calendar;
  kit::DateTimeLocale m_locale;
  QString m_noticeText;

  // The screen's state; names as the export settings and panes use them.
  ExportFormatSelection m_formats;
  ExportPane m_selectedExportPane = ExportPane::configure;
  QString m_exportSearchText;
  ExportMode m_exportMode = ExportMode::general;
  ExportSectionSelection m_sectionSelection{generalSections()};
  std::unique_ptr<ExportFilterPresetStore> m_filterPresetStore;
  std::optional<std::string> m_selectedPresetId;
  std::optional<ExportFilterPreset> m_editingPreset;
  QStringList m_availableApps;
  QStringList m_availableCategories;
  bool m_showDatePicker = false;
  std::optional<Date> m_customStartDate;
  std::optional<Date> m_customEndDate;
  std::set<std::string> m_selectedApps;
  std::set<std::string> m_selectedCategories;
  bool m_showAppPicker = false;
  bool m_showCategoryPicker = false;
  std::optional<std::string> m_exportDirectory;
  ExportDeliveryKind m_selectedDeliveryKind = ExportDeliveryKind::localFolder;
  ExternalAPIExportDestination m_apiDestination;
  bool m_apiHasSavedSecret = false;
  QString m_exportFilenameTemplate;
  QString m_autoExportFilenameTemplate;
  int m_scheduleHour = 8;
  int m_scheduleMinute = 0;
  RelativeDateRange m_scheduleRange = RelativeDateRange::yesterday;
  bool m_isFormattedAutoExportEnabled = false;
  std::optional<ExportAutomationFormState> m_hydratedAutomationState;

  bool m_showPreview = false;
  bool m_isLoadingPreview = false;
  std::optional<KelvraExportPreview> m_exportPreview;
  std::optional<std::string> m_previewErrorMessage;
  QString m_copiedPreviewFileID;
  quint64 m_copyGeneration = 0;
  quint64 m_typedFolderGeneration = 0;
  QString m_folderError;
  std::shared_ptr<std::atomic<bool>> m_previewCancel;
  quint64 m_secretCheck = 0;

  ExportOptionListModel m_paneRows;
  ExportOptionListModel m_modeCards;
  ExportOptionListModel m_formatCards;
  ExportOptionListModel m_sectionTiles;
  ExportOptionListModel m_presetCards;
  ExportOptionListModel m_appRows;
  ExportOptionListModel m_categoryRows;

  QString m_apiSecretInput;
  QString m_apiStatusMessage;
  bool m_apiStatusIsError = false;
  bool m_isTestingAPI = false;
  bool m_isSecretBusy = false;
  ExportOptionListModel m_customHeaders;
  std::unique_ptr<PresetEditorModel> m_presetEditor;

  std::unique_ptr<ScreenLoadRunner> m_dataLoad;
  std::unique_ptr<ScreenLoadRunner> m_previewLoad;
};

}  // namespace kelvra
