#include "export/ui/exports_view_model.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTimer>
#include <algorithm>
#include <future>
#include <utility>

#include "base/data_access.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/qt/executors.h"
#include "export/formatted_auto_exporter.h"
#include "export/settings/export_schedule.h"
#include "export/settings/scheduled_export_runner.h"
#include "export/settings/scheduled_export_runner_service.h"
#include "export/ui/app_display_order.h"
#include "export/ui/export_date_range.h"
#include "export/ui/export_delivery.h"
#include "export/ui/export_filter_choice.h"

namespace kelvra {
namespace {

constexpr int kAvailableAppLimit = 500;
constexpr int kAvailableCategoryLimit = 100;
constexpr const char* kManualFallback = "kelvra-export";
constexpr const char* kAutoFallback = "screen-time-auto";

QString q(const std::string& text) {
  return QString::fromStdString(text);
}

std::string sanitized(const QString& text, const char* fallback) {
  return ExportSettings::sanitizedFilename(text.toStdString(), fallback);
}

struct AvailableData {
  QStringList apps;
  QStringList categories;
};

}  // namespace

ExportsViewModel::ExportsViewModel(QObject* parent) : QObject(parent) {}

ExportsViewModel::~ExportsViewModel() {
  if (m_previewCancel) m_previewCancel->store(true);
  // A pasted secret leaves with the screen.
  m_apiSecretInput.fill(QLatin1Char(' '));
  m_apiSecretInput.clear();
  if (m_services.scheduleStore) m_services.scheduleStore->setObserver({});
}

const Clock& ExportsViewModel::clock() const {
  return m_services.clock ? *m_services.clock : Clock::system();
}

QStringList ExportsViewModel::symbolNames() {
  QStringList names;
  const auto add = [&names](const std::string& name) {
    if (!names.contains(q(name))) names.append(q(name));
  };
  for (const auto pane : allExportPanes()) add(symbolName(pane));
  for (const auto mode : allExportModes()) add(symbolName(mode));
  for (const auto format : allExportFormats()) add(formatSymbol(format));
  add(kelvra::formatsSymbol({}));
  for (const auto section : allExportSections()) add(symbolName(section));
  for (const auto& symbol : presetCardSymbolNames()) add(symbol);
  return names;
}

// MARK: - Set-up

void ExportsViewModel::setContext(ScreenContext* context) {
  if (m_context || !context) return;
  m_context = context;
  if (const auto services = context->screenServices<ExportScreenServices>()) m_services = *services;
  if (!m_services.preferences) m_services.preferences = standardPreferences();
  m_run = m_services.run.get();
  if (m_run) {
    connect(m_run, &ExportRunController::stateChanged, this, &ExportsViewModel::actionsChanged);
    connect(m_run, &ExportRunController::stateChanged, this, &ExportsViewModel::runChanged);
    connect(m_run, &ExportRunController::progressChanged, this, &ExportsViewModel::runChanged);
    connect(m_run, &ExportRunController::secretStored, this, [this](const QString& credentialID) {
      if (credentialID.toStdString() == m_apiDestination.credentialID) secretStored();
    });
  }
  if (m_services.scheduleStore)
    m_services.scheduleStore->setObserver([this] { Q_EMIT automationChanged(); });
  if (auto* runner = m_services.scheduleRunner.get()) {
    connect(runner, &ScheduledExportRunnerService::runStarted, this,
            &ExportsViewModel::automationChanged);
    connect(runner, &ScheduledExportRunnerService::runFinished, this,
            &ExportsViewModel::automationChanged);
  }
  m_filterPresetStore =
      std::make_unique<ExportFilterPresetStore>(m_services.presetsFolder, clock());
  m_filterPresetStore->setObserver([this] {
    updatePresetCards();
    filtersDidChange();
  });
  m_dataLoad = std::make_unique<ScreenLoadRunner>(context, NavigationDestination::exportData,
                                                  "ExportsView.loadAvailableData", this);
  connect(m_dataLoad.get(), &ScreenLoadRunner::isLoadingChanged, this,
          &ExportsViewModel::availableDataChanged);
  m_previewLoad = std::make_unique<ScreenLoadRunner>(context, NavigationDestination::exportData,
                                                     "ExportsView.buildPreview", this);
  if (auto* filter = context->filter()) {
    connect(filter, &kit::TimeRangeFilter::rangeChanged, this, &ExportsViewModel::rangeChanged);
  }
  connect(context, &ScreenContext::environmentChanged, this, [this] { loadAvailableData(); });

  initializeFromSettings();
  updatePaneRows();
  updateFormCards();
  updatePresetCards();
  updateSelectionRows();
  updateCustomHeaders();
  Q_EMIT contextChanged();
  Q_EMIT paneChanged();
  Q_EMIT rangeChanged();
  Q_EMIT filtersChanged();
  Q_EMIT actionsChanged();
  prepareScreen();

  const QString page = context->initialPage();
  if (exportPaneFromRaw(page.toStdString())) {
    setSelectedExportPane(page);
  } else if (page == QLatin1String("preview")) {
    startPreview();
  } else if (page == QLatin1String("preset-editor")) {
    setSelectedExportPane(QStringLiteral("filters"));
    createNewPreset();
  }
}

ExportSettings ExportsViewModel::loadSettings() const {
  return ExportSettings::load(*m_services.preferences);
}

bool ExportsViewModel::saveSettings(const ExportSettings& settings) {
  std::string error;
  if (settings.save(*m_services.preferences, &error)) return true;
  showNotice(tr("Export settings could not be saved: %1").arg(q(error)));
  return false;
}

void ExportsViewModel::showNotice(const QString& text) {
  m_noticeText = text;
  Q_EMIT noticeChanged();
}

void ExportsViewModel::dismissNotice() {
  if (m_noticeText.isEmpty()) return;
  m_noticeText.clear();
  Q_EMIT noticeChanged();
}

void ExportsViewModel::requestSnapshotWrite(double delaySeconds) {
  if (m_services.requestSnapshotWrite) m_services.requestSnapshotWrite(delaySeconds);
}

void ExportsViewModel::initializeFromSettings() {
  const ExportSettings settings = loadSettings();
  m_exportDirectory = settings.defaultExportDirectoryPath;
  if (m_exportDirectory && m_exportDirectory->empty()) m_exportDirectory.reset();
  const auto* deliveredAPI =
      settings.deliveryDestination
          ? std::get_if<ExternalAPIExportDestination>(&settings.deliveryDestination->value)
          : nullptr;
  m_selectedDeliveryKind =
      deliveredAPI ? ExportDeliveryKind::externalAPI : ExportDeliveryKind::localFolder;
  if (deliveredAPI) {
    m_apiDestination = *deliveredAPI;
  } else if (settings.externalAPIDestination) {
    m_apiDestination = *settings.externalAPIDestination;
  } else {
    m_apiDestination = ExternalAPIExportDestination::makeNew();
  }
  m_exportFilenameTemplate =
      q(ExportSettings::sanitizedFilename(settings.exportFilenameTemplate, kManualFallback));
  m_autoExportFilenameTemplate =
      q(ExportSettings::sanitizedFilename(settings.autoSaveFilenameTemplate, kAutoFallback));
  m_isFormattedAutoExportEnabled = settings.autoSaveFormattedExportEnabled.value_or(false);
}

void ExportsViewModel::prepareScreen() {
  hydrateAutomationState();
  hydrateDeliveryDestination();
  loadAvailableData();
}

void ExportsViewModel::hydrateAutomationState() {
  const ExportSettings settings = loadSettings();
  ExportAutomationFormState state;
  const auto* schedule = m_services.scheduleStore ? &m_services.scheduleStore->schedule() : nullptr;
  if (schedule && *schedule) {
    state.selectedFormat = (*schedule)->format;
    state.sectionSelection = (*schedule)->sections;
    state.scheduleHour = (*schedule)->hour;
    state.scheduleMinute = (*schedule)->minute;
    state.scheduleRange = (*schedule)->relativeDateRange;
  } else {
    state.selectedFormat = settings.autoSaveExportFormat.value_or(ExportFormat::csv);
    state.sectionSelection =
        settings.autoSaveExportSections.value_or(ExportSectionSelection{generalSections()});
    state.scheduleHour = 8;
    state.scheduleMinute = 0;
    state.scheduleRange = settings.autoSaveRelativeDateRange.value_or(RelativeDateRange::today);
  }
  state.exportMode = modeForSections(state.sectionSelection.sections);
  m_isFormattedAutoExportEnabled = settings.autoSaveFormattedExportEnabled.value_or(false);
  m_exportFilenameTemplate =
      q(ExportSettings::sanitizedFilename(settings.exportFilenameTemplate, kManualFallback));
  m_autoExportFilenameTemplate =
      q(ExportSettings::sanitizedFilename(settings.autoSaveFilenameTemplate, kAutoFallback));
  applyAutomationFormState(state);
  m_hydratedAutomationState = state;
  Q_EMIT deliveryChanged();
  Q_EMIT automationChanged();
}

void ExportsViewModel::applyAutomationFormState(const ExportAutomationFormState& state) {
  m_scheduleHour = state.scheduleHour;
  m_scheduleMinute = state.scheduleMinute;
  m_scheduleRange = state.scheduleRange;
  ExportFormatSelection formats = m_formats;
  formats.primary = state.selectedFormat;
  formats.additional.erase(state.selectedFormat);
  setFormats(formats, false);
  m_exportMode = state.exportMode;
  setSectionSelection(state.sectionSelection.sections, false);
}

ExportAutomationFormState ExportsViewModel::automationFormState() const {
  return {m_formats.primary, m_sectionSelection, m_exportMode,
          m_scheduleHour,    m_scheduleMinute,   m_scheduleRange};
}

void ExportsViewModel::hydrateDeliveryDestination() {
  const ExportSettings settings = loadSettings();
  const ExportDeliveryDestination effective = settings.deliveryDestination.value_or(
      ExportDeliveryDestination::localFolder(settings.defaultExportDirectoryPath));
  const auto* api = std::get_if<ExternalAPIExportDestination>(&effective.value);
  m_selectedDeliveryKind = api ? ExportDeliveryKind::externalAPI : ExportDeliveryKind::localFolder;
  m_exportDirectory = settings.defaultExportDirectoryPath;
  if (m_exportDirectory && m_exportDirectory->empty()) m_exportDirectory.reset();
  if (api) {
    m_apiDestination = *api;
  } else if (settings.externalAPIDestination) {
    m_apiDestination = *settings.externalAPIDestination;
  }
  updateCustomHeaders();
  Q_EMIT deliveryChanged();
  Q_EMIT apiChanged();

  // Only whether a secret is stored: the value is dropped on the worker. The
  // keyring may wait on an unlock prompt, so never on the main thread.
  const auto store = m_services.credentialStore;
  if (!store) return;
  const quint64 check = ++m_secretCheck;
  const std::string credentialID = m_apiDestination.credentialID;
  QPointer<ExportsViewModel> self(this);
  auto pending = std::make_shared<ScreenContext::PendingWork>(m_context->holdPendingWork());
  BackgroundExecutor().submit(
      [self, check, store, credentialID, pending = std::move(pending)]() mutable {
        bool hasSecret = false;
        try {
          const auto secret = store->readSecret(credentialID);
          hasSecret = secret && !secret->empty();
        } catch (const std::exception&) {
          // A keyring that cannot answer counts as no secret.
        }
        postToMainThread([self, check, hasSecret, pending = std::move(pending)] {
          if (!self || check != self->m_secretCheck) return;
          self->m_apiHasSavedSecret = hasSecret;
          Q_EMIT self->deliveryChanged();
        });
      });
}

void ExportsViewModel::loadAvailableData() {
  if (!m_dataLoad || !m_context || !m_context->filter()) return;
  const FilterSnapshot snapshot = m_context->filter()->snapshot();
  m_dataLoad->request(
      "",
      [snapshot](const ScreenEnvironment& environment) {
        AvailableData data;
        const auto service = environment.dataService;
        if (!service) return data;
        // Both queries at once; both results are applied together.
        auto categories = std::async(
            std::launch::async, [service, snapshot, scope = DataAccessContext::current()] {
              return DataAccessContext::withOptionalScope(scope, [&] {
                return service->fetchTopCategories(snapshot, kAvailableCategoryLimit);
              });
            });
        for (const auto& app : service->fetchTopApps(snapshot, kAvailableAppLimit))
          data.apps.append(q(app.appName));
        for (const auto& category : categories.get()) data.categories.append(q(category.category));
        return data;
      },
      [this](LoadResult<AvailableData> result) {
        if (!result.ok()) {
          logLine("ExportsView", "Failed to load available data: " + result.errorMessage(),
                  LogLevel::Error);
          return;
        }
        m_availableApps = std::move(result.value().apps);
        m_availableCategories = std::move(result.value().categories);
        if (auto* provider = m_context ? m_context->iconProvider() : nullptr)
          provider->prefetchNames(m_availableApps);
        updateSelectionRows();
        Q_EMIT availableDataChanged();
        filtersDidChange();
      });
}

bool ExportsViewModel::isLoadingAvailableData() const {
  return m_dataLoad && m_dataLoad->isLoading();
}

// MARK: - Sidebar

void ExportsViewModel::setExportSearchText(const QString& text) {
  if (text == m_exportSearchText) return;
  m_exportSearchText = text;
  updatePaneRows();
  Q_EMIT paneChanged();
}

void ExportsViewModel::setSelectedExportPane(const QString& raw) {
  const auto pane = exportPaneFromRaw(raw.toStdString());
  if (!pane || *pane == m_selectedExportPane) return;
  m_selectedExportPane = *pane;
  updatePaneRows();
  Q_EMIT paneChanged();
}

void ExportsViewModel::updatePaneRows() {
  std::vector<ExportOptionListModel::Row> rows;
  for (const auto& match : filteredPaneGroups(m_exportSearchText.toStdString())) {
    ExportOptionListModel::Row heading;
    heading.key = q("group:" + rawValue(match.group));
    heading.title = q(rawValue(match.group)).toUpper();
    heading.flag = true;
    rows.push_back(heading);
    for (const auto pane : match.panes) {
      ExportOptionListModel::Row row;
      row.key = q(rawValue(pane));
      row.title = q(title(pane));
      row.subtitle = q(subtitle(pane));
      row.symbol = q(symbolName(pane));
      row.selected = pane == m_selectedExportPane;
      rows.push_back(row);
    }
  }
  m_paneRows.setRows(std::move(rows));
}

QString ExportsViewModel::formatsSummary() const {
  return q(kelvra::formatsSummary(selectedFormats(m_formats)));
}
QString ExportsViewModel::formatsSymbol() const {
  return q(kelvra::formatsSymbol(selectedFormats(m_formats)));
}
QString ExportsViewModel::formatsList() const {
  return q(kelvra::formatsList(selectedFormats(m_formats)));
}
QString ExportsViewModel::sectionCountText() const {
  return tr("%1 selected").arg(sectionCount());
}
QString ExportsViewModel::exportButtonTitle() const {
  return q(kelvra::exportButtonTitle(selectedFormats(m_formats)));
}

bool ExportsViewModel::canPreview() const {
  return !m_isLoadingPreview && !(m_run && m_run->isExporting()) && sectionCount() > 0;
}

bool ExportsViewModel::canExport() const {
  return !(m_run && m_run->isExporting()) && sectionCount() > 0;
}

void ExportsViewModel::startPreview() {
  if (!canPreview()) return;
  setSelectedExportPane(QStringLiteral("run"));
  setShowPreview(true);
  buildPreview();
}

void ExportsViewModel::startExport() {
  if (!canExport() || !m_run || !m_context) return;
  setSelectedExportPane(QStringLiteral("run"));
  DestinationSave saved = saveDeliveryDestination();
  if (!saved.destination) {
    m_run->startFailed(saved.error);
    return;
  }
  // No secret goes to the keyring for a destination the settings do not hold.
  if (saved.secret && !saved.settingsError.empty()) {
    m_run->startFailed(saved.settingsError);
    return;
  }
  const ScreenEnvironment environment = m_context->environment();
  if (!environment.exportCoordinator) {
    m_run->startFailed(tr("Exports are not available here.").toStdString());
    return;
  }
  ExportRunController::Job job;
  job.coordinator = environment.exportCoordinator;
  job.dataService = environment.dataService;
  job.request = combinedExportRequest();
  job.formats = selectedFormats(m_formats);
  job.snapshot = exportSnapshotBase();
  job.filters = filterChoice();
  job.settings = loadSettings();
  job.destination = std::move(*saved.destination);
  job.secret = std::move(saved.secret);
  m_run->start(std::move(job));
}

void ExportsViewModel::cancelExport() {
  if (m_run) m_run->cancel();
}

ExportsViewModel::DestinationSave ExportsViewModel::saveDeliveryDestination() {
  DestinationSave result;
  ExportSettings settings = loadSettings();
  if (m_selectedDeliveryKind == ExportDeliveryKind::localFolder) {
    result.destination = ExportDeliveryDestination::localFolder(m_exportDirectory);
    settings.defaultExportDirectoryPath = m_exportDirectory;
  } else {
    ExternalAPIExportDestination cleaned;
    try {
      cleaned = m_apiDestination.validate();
    } catch (const ExternalAPIExportError& error) {
      result.error = error.description();
      return result;
    }
    result.destination = ExportDeliveryDestination::externalAPI(cleaned);
    settings.externalAPIDestination = cleaned;
    const std::string secret = trimmedWhitespace(m_apiSecretInput.toStdString());
    if (!secret.empty() && m_services.credentialStore)
      result.secret = ExportRunController::PendingSecret{m_services.credentialStore, secret,
                                                         cleaned.credentialID};
  }
  settings.deliveryDestination = result.destination;
  std::string error;
  if (!settings.save(*m_services.preferences, &error)) {
    result.settingsError = tr("Export settings could not be saved: %1").arg(q(error)).toStdString();
    showNotice(q(result.settingsError));
  }
  return result;
}

// MARK: - Date range

Date ExportsViewModel::rangeStart() const {
  if (m_customStartDate) return *m_customStartDate;
  return m_context && m_context->filter() ? m_context->filter()->start() : Date{};
}

Date ExportsViewModel::rangeEnd() const {
  if (m_customEndDate) return *m_customEndDate;
  return m_context && m_context->filter() ? m_context->filter()->end() : Date{};
}

QString ExportsViewModel::dateRangeSummary() const {
  const auto medium = [this](Date date) {
    return m_locale.mediumDate(QDate::fromString(q(m_calendar.formatDayKey(date)), Qt::ISODate));
  };
  return medium(rangeStart()) + QStringLiteral(" \u2013 ") + medium(rangeEnd());
}

QString ExportsViewModel::rangeStartDay() const {
  return q(m_calendar.formatDayKey(rangeStart()));
}
QString ExportsViewModel::rangeEndDay() const {
  return q(m_calendar.formatDayKey(rangeEnd()));
}

void ExportsViewModel::setShowDatePicker(bool shown) {
  if (shown == m_showDatePicker) return;
  m_showDatePicker = shown;
  Q_EMIT rangeChanged();
}

void ExportsViewModel::beginDateRangeEditing() {
  if (!m_customStartDate) m_customStartDate = rangeStart();
  if (!m_customEndDate) m_customEndDate = rangeEnd();
  m_showDatePicker = true;
  Q_EMIT rangeChanged();
}

void ExportsViewModel::setRangeStartDay(const QString& dayKey) {
  const auto start = pickedStartOfDay(dayKey.toStdString(), m_calendar);
  if (!start) return;
  m_customStartDate = *start;
  Q_EMIT rangeChanged();
}

void ExportsViewModel::setRangeEndDay(const QString& dayKey) {
  const auto end = pickedEndOfDay(dayKey.toStdString(), m_calendar);
  if (!end) return;
  m_customEndDate = *end;
  Q_EMIT rangeChanged();
}

void ExportsViewModel::applyQuickSelect(const QString& raw) {
  const auto select = exportQuickSelectFromRaw(raw.toStdString());
  if (!select) return;
  const ExportDateRange range = quickSelectRange(*select, now(), m_calendar);
  m_customStartDate = range.start;
  m_customEndDate = range.end;
  Q_EMIT rangeChanged();
}

void ExportsViewModel::resetDateRange() {
  if (!hasCustomDateRange()) return;
  m_customStartDate.reset();
  m_customEndDate.reset();
  Q_EMIT rangeChanged();
}

// MARK: - Configure

QStringList ExportsViewModel::sectionGroupTitles() const {
  QStringList titles;
  for (const auto& group : exportSectionGroups()) titles.append(q(group.title));
  return titles;
}

void ExportsViewModel::setFormats(ExportFormatSelection formats, bool userEdit) {
  if (formats == m_formats) return;
  const bool primaryChanged = formats.primary != m_formats.primary;
  m_formats = std::move(formats);
  formDidChange();
  if (userEdit && primaryChanged) persistAutomationSettings(false, false, std::nullopt);
}

void ExportsViewModel::setSectionSelection(std::vector<ExportSection> sections, bool userEdit) {
  if (sections == m_sectionSelection.sections) {
    formDidChange();
    return;
  }
  m_sectionSelection.sections = std::move(sections);
  formDidChange();
  if (userEdit) persistAutomationSettings(false, false, std::nullopt);
}

void ExportsViewModel::formDidChange() {
  updateFormCards();
  Q_EMIT formChanged();
  Q_EMIT actionsChanged();
  Q_EMIT deliveryChanged();
  Q_EMIT automationChanged();
  Q_EMIT runChanged();
}

void ExportsViewModel::selectExportMode(const QString& raw) {
  const auto mode = exportModeFromRaw(raw.toStdString());
  if (!mode) return;
  m_exportMode = *mode;
  switch (*mode) {
    case ExportMode::general:
      setSectionSelection(generalSections(), true);
      break;
    case ExportMode::extensive:
      setSectionSelection(extensiveSections(), true);
      break;
    case ExportMode::custom:
      formDidChange();
      break;
  }
}

void ExportsViewModel::toggleFormat(const QString& raw) {
  const auto format = exportFormatFromRaw(raw.toStdString());
  if (!format) return;
  setFormats(toggledFormat(m_formats, *format), true);
}

void ExportsViewModel::toggleSection(const QString& raw) {
  const auto section = exportSectionFromRaw(raw.toStdString());
  if (!section) return;
  auto sections = toggledSection(m_sectionSelection.sections, *section);
  m_exportMode = modeForSections(sections);
  setSectionSelection(std::move(sections), true);
}

void ExportsViewModel::updateFormCards() {
  std::vector<ExportOptionListModel::Row> modes;
  for (const auto mode : allExportModes()) {
    modes.push_back({q(rawValue(mode)),
                     q(title(mode)),
                     q(description(mode)),
                     q(symbolName(mode)),
                     {},
                     mode == m_exportMode,
                     false});
  }
  m_modeCards.setRows(std::move(modes));

  const auto chosen = selectedFormats(m_formats);
  std::vector<ExportOptionListModel::Row> formats;
  for (const auto format : allExportFormats()) {
    formats.push_back({q(rawValue(format)),
                       q(displayName(format)),
                       q(formatDescription(format)),
                       q(formatSymbol(format)),
                       {},
                       std::find(chosen.begin(), chosen.end(), format) != chosen.end(),
                       false});
  }
  m_formatCards.setRows(std::move(formats));

  std::vector<ExportOptionListModel::Row> tiles;
  const auto& selected = m_sectionSelection.sections;
  for (const auto& group : exportSectionGroups()) {
    for (const auto section : group.sections) {
      tiles.push_back({q(rawValue(section)), q(title(section)), q(description(section)),
                       q(symbolName(section)), q(group.title),
                       std::find(selected.begin(), selected.end(), section) != selected.end(),
                       false});
    }
  }
  m_sectionTiles.setRows(std::move(tiles));
}

void ExportsViewModel::setScheduleRange(RelativeDateRange range) {
  if (range == m_scheduleRange) return;
  m_scheduleRange = range;
  Q_EMIT automationChanged();
  persistAutomationSettings(false, false, std::nullopt);
}

bool ExportsViewModel::persistAutomationSettings(bool force, bool enableLiveAutoExport,
                                                 std::optional<bool> liveAutoExportEnabled) {
  const ExportAutomationFormState current = automationFormState();
  const ExportSettings stored = loadSettings();
  const AutomationSaveDecision decision = decideAutomationSave(
      force, enableLiveAutoExport, liveAutoExportEnabled, m_isFormattedAutoExportEnabled,
      m_hydratedAutomationState, current, stored.autoSaveFormattedExportEnabled);
  bool written = true;
  if (decision.save) {
    ExportSettings settings = stored;
    settings.autoSaveExportFormat = current.selectedFormat;
    settings.autoSaveExportSections = current.sectionSelection;
    settings.autoSaveRelativeDateRange = current.scheduleRange;
    if (!settings.autoSaveFilenameTemplate) settings.autoSaveFilenameTemplate = kAutoFallback;
    settings.autoSaveFormattedExportEnabled = decision.enabled;
    written = saveSettings(settings);
  }
  // The screen keeps what the user set even when the write failed.
  m_isFormattedAutoExportEnabled = decision.enabled;
  m_hydratedAutomationState = current;
  Q_EMIT automationChanged();
  if (decision.enabled && written) requestSnapshotWrite(1.0);
  return written;
}

// MARK: - File names

void ExportsViewModel::commitExportFilenameTemplate(const QString& text) {
  if (text == m_exportFilenameTemplate) return;
  const QString previous = m_exportFilenameTemplate;
  m_exportFilenameTemplate = text;
  Q_EMIT deliveryChanged();
  persistFilenameTemplates(previous, m_autoExportFilenameTemplate);
}

void ExportsViewModel::commitAutoExportFilenameTemplate(const QString& text) {
  if (text == m_autoExportFilenameTemplate) return;
  const QString previous = m_autoExportFilenameTemplate;
  m_autoExportFilenameTemplate = text;
  Q_EMIT deliveryChanged();
  persistFilenameTemplates(m_exportFilenameTemplate, previous);
}

void ExportsViewModel::persistFilenameTemplates(const QString&, const QString&) {
  ExportSettings settings = loadSettings();
  const std::string oldName =
      ExportSettings::sanitizedFilename(settings.autoSaveFilenameTemplate, kAutoFallback);
  settings.exportFilenameTemplate = sanitized(m_exportFilenameTemplate, kManualFallback);
  settings.autoSaveFilenameTemplate = sanitized(m_autoExportFilenameTemplate, kAutoFallback);
  saveSettings(settings);
  if (!m_isFormattedAutoExportEnabled) return;
  if (*settings.autoSaveFilenameTemplate != oldName) removeAutoExportFiles(oldName);
  requestSnapshotWrite(2.0);
}

void ExportsViewModel::removeAutoExportFiles(const std::string& baseName) {
  const std::filesystem::path folder =
      m_exportDirectory ? std::filesystem::path(*m_exportDirectory) : defaultExportFolder();
  const auto preferences = m_services.preferences;
  BackgroundExecutor().submit([preferences, folder, baseName] {
    kelvra::removeAutoExportFiles(*preferences, folder, baseName);
  });
}

// MARK: - Filters

const std::vector<ExportFilterPreset>& ExportsViewModel::savedPresets() const {
  static const std::vector<ExportFilterPreset> none;
  return m_filterPresetStore ? m_filterPresetStore->presets() : none;
}

std::optional<ExportFilterPreset> ExportsViewModel::selectedPreset() const {
  if (!m_selectedPresetId) return std::nullopt;
  return findPreset(*m_selectedPresetId, savedPresets());
}

bool ExportsViewModel::showPresetSummary() const {
  const auto preset = selectedPreset();
  return preset && presetFiltersSomething(*preset);
}

QString ExportsViewModel::presetSummary() const {
  const auto preset = selectedPreset();
  return preset ? q(preset->summary()) : QString();
}

QString ExportsViewModel::presetDescription() const {
  const auto preset = selectedPreset();
  return preset && preset->description ? q(*preset->description) : QString();
}

void ExportsViewModel::filtersDidChange() {
  Q_EMIT filtersChanged();
  Q_EMIT actionsChanged();
  Q_EMIT runChanged();
}

void ExportsViewModel::updatePresetCards() {
  std::vector<ExportOptionListModel::Row> rows;
  rows.push_back({QString(),
                  tr("All Data"),
                  {},
                  QStringLiteral("square.stack.3d.up"),
                  {},
                  !m_selectedPresetId,
                  false});
  for (const auto& preset : ExportFilterPreset::builtInPresets()) {
    rows.push_back({q(preset.id),
                    q(preset.name),
                    {},
                    q(builtInPresetSymbol(preset)),
                    {},
                    m_selectedPresetId == preset.id,
                    false});
  }
  for (const auto& preset : savedPresets()) {
    const bool selected = m_selectedPresetId == preset.id;
    rows.push_back({q(preset.id),
                    q(preset.name),
                    {},
                    QStringLiteral("person.crop.circle"),
                    {},
                    selected,
                    selected});
  }
  m_presetCards.setRows(std::move(rows));
}

void ExportsViewModel::selectPreset(const QString& id) {
  std::optional<std::string> wanted;
  if (!id.isEmpty()) wanted = id.toStdString();
  if (wanted == m_selectedPresetId) return;
  m_selectedPresetId = std::move(wanted);
  updatePresetCards();
  filtersDidChange();
}

void ExportsViewModel::createNewPreset() {
  openPresetEditor(blankPreset(now()));
}

void ExportsViewModel::editPreset(const QString& id) {
  for (const auto& preset : savedPresets()) {
    if (preset.id != id.toStdString()) continue;
    openPresetEditor(preset);
    return;
  }
}

void ExportsViewModel::openPresetEditor(ExportFilterPreset preset) {
  m_editingPreset = preset;
  if (m_presetEditor) m_presetEditor.release()->deleteLater();
  m_presetEditor = std::make_unique<PresetEditorModel>(
      std::move(preset), m_availableApps, [this](const QString& app) { return shortAppName(app); });
  if (auto* provider = m_context ? m_context->iconProvider() : nullptr)
    provider->prefetchNames(m_availableApps);
  connect(m_presetEditor.get(), &PresetEditorModel::saveRequested, this,
          [this] { savePreset(m_presetEditor->preset()); });
  connect(m_presetEditor.get(), &PresetEditorModel::cancelRequested, this,
          [this] { cancelPresetEditing(); });
  Q_EMIT presetEditingChanged();
}

void ExportsViewModel::closePresetEditor() {
  m_editingPreset.reset();
  // The sheet may still be drawing from it: let the event loop end first.
  if (m_presetEditor) m_presetEditor.release()->deleteLater();
  Q_EMIT presetEditingChanged();
}

void ExportsViewModel::savePresetStoreResult(bool written) {
  if (written || !m_filterPresetStore) return;
  showNotice(
      tr("Filter presets could not be saved: %1").arg(q(m_filterPresetStore->lastSaveError())));
}

void ExportsViewModel::duplicatePreset(const QString& id) {
  for (const auto& preset : savedPresets()) {
    if (preset.id != id.toStdString()) continue;
    const ExportFilterPreset original = preset;  // the list changes under us
    m_filterPresetStore->duplicate(original);
    savePresetStoreResult(m_filterPresetStore->lastSaveError().empty());
    return;
  }
}

void ExportsViewModel::deletePreset(const QString& id) {
  if (m_filterPresetStore) savePresetStoreResult(m_filterPresetStore->remove(id.toStdString()));
  m_selectedPresetId.reset();
  updatePresetCards();
  filtersDidChange();
}

void ExportsViewModel::savePreset(ExportFilterPreset preset) {
  if (!m_filterPresetStore) return;
  const auto& saved = savedPresets();
  const bool exists = std::any_of(saved.begin(), saved.end(),
                                  [&](const ExportFilterPreset& p) { return p.id == preset.id; });
  const std::string id = preset.id;
  savePresetStoreResult(exists ? m_filterPresetStore->update(std::move(preset))
                               : m_filterPresetStore->add(std::move(preset)));
  m_selectedPresetId = id;
  updatePresetCards();
  filtersDidChange();
  closePresetEditor();
}

void ExportsViewModel::cancelPresetEditing() {
  if (!m_editingPreset) return;
  closePresetEditor();
}

QString ExportsViewModel::shortAppName(const QString& app) const {
  if (auto* provider = m_context ? m_context->iconProvider() : nullptr)
    return provider->shortDisplayName(app);
  return q(appDisplayName(AppNameDisplayMode::shortName, app.toStdString(), {}, {}));
}

QStringList ExportsViewModel::sortedApps(const QStringList& apps) const {
  return sortedByAppDisplayName(apps, [this](const QString& app) { return shortAppName(app); });
}

QString ExportsViewModel::appsStatusText() const {
  return q(kelvra::appsStatusText(m_selectedApps.size()));
}
QString ExportsViewModel::categoriesStatusText() const {
  return q(kelvra::categoriesStatusText(m_selectedCategories.size()));
}

QString ExportsViewModel::selectedAppsSummary() const {
  QStringList apps;
  for (const auto& app : m_selectedApps) apps.append(q(app));
  std::vector<std::string> names;
  for (const auto& app : sortedApps(apps)) names.push_back(shortAppName(app).toStdString());
  return q(selectionSummary(names));
}

QString ExportsViewModel::selectedCategoriesSummary() const {
  return q(selectionSummary(
      std::vector<std::string>(m_selectedCategories.begin(), m_selectedCategories.end())));
}

void ExportsViewModel::setShowAppPicker(bool shown) {
  if (shown == m_showAppPicker) return;
  m_showAppPicker = shown;
  if (shown) updateSelectionRows();
  Q_EMIT filtersChanged();
}

void ExportsViewModel::setShowCategoryPicker(bool shown) {
  if (shown == m_showCategoryPicker) return;
  m_showCategoryPicker = shown;
  Q_EMIT filtersChanged();
}

void ExportsViewModel::updateSelectionRows() {
  std::vector<ExportOptionListModel::Row> apps;
  apps.reserve(static_cast<std::size_t>(m_availableApps.size()));
  for (const QString& app : sortedApps(m_availableApps)) {
    ExportOptionListModel::Row row;
    row.key = app;
    row.title = shortAppName(app);
    row.selected = m_selectedApps.contains(app.toStdString());
    apps.push_back(std::move(row));
  }
  m_appRows.setRows(std::move(apps));
  std::vector<ExportOptionListModel::Row> categories;
  for (const QString& category : m_availableCategories) {
    ExportOptionListModel::Row row;
    row.key = category;
    row.title = category;
    row.selected = m_selectedCategories.contains(category.toStdString());
    categories.push_back(std::move(row));
  }
  m_categoryRows.setRows(std::move(categories));
}

QString ExportsViewModel::appSelectionCountText() const {
  return tr("%1 of %2 selected").arg(m_selectedApps.size()).arg(m_availableApps.size());
}

QString ExportsViewModel::categorySelectionCountText() const {
  return tr("%1 of %2 selected").arg(m_selectedCategories.size()).arg(m_availableCategories.size());
}

void ExportsViewModel::toggleApp(const QString& app) {
  const std::string name = app.toStdString();
  if (!m_selectedApps.erase(name)) m_selectedApps.insert(name);
  updateSelectionRows();
  filtersDidChange();
}

void ExportsViewModel::toggleCategory(const QString& category) {
  const std::string name = category.toStdString();
  if (!m_selectedCategories.erase(name)) m_selectedCategories.insert(name);
  updateSelectionRows();
  filtersDidChange();
}

void ExportsViewModel::selectAllApps() {
  m_selectedApps.clear();
  for (const QString& app : m_availableApps) m_selectedApps.insert(app.toStdString());
  updateSelectionRows();
  filtersDidChange();
}

void ExportsViewModel::clearAllApps() {
  m_selectedApps.clear();
  updateSelectionRows();
  filtersDidChange();
}

void ExportsViewModel::selectAllCategories() {
  m_selectedCategories.clear();
  for (const QString& category : m_availableCategories)
    m_selectedCategories.insert(category.toStdString());
  updateSelectionRows();
  filtersDidChange();
}

void ExportsViewModel::clearAllCategories() {
  m_selectedCategories.clear();
  updateSelectionRows();
  filtersDidChange();
}

void ExportsViewModel::clearSelectedApps() {
  clearAllApps();
}
void ExportsViewModel::clearSelectedCategories() {
  clearAllCategories();
}

void ExportsViewModel::prefetchAppIcon(const QString& app) {
  if (auto* provider = m_context ? m_context->iconProvider() : nullptr)
    provider->prefetch({app}, 1, 20);
}

// MARK: - Snapshot and request

FilterSnapshot ExportsViewModel::exportSnapshotBase() const {
  FilterSnapshot global =
      m_context && m_context->filter() ? m_context->filter()->snapshot() : FilterSnapshot{};
  return kelvra::exportSnapshotBase(std::move(global), m_customStartDate, m_customEndDate);
}

ExportFilterChoice ExportsViewModel::filterChoice() const {
  return {selectedPreset(), m_selectedApps, m_selectedCategories};
}

CombinedExportRequest ExportsViewModel::combinedExportRequest() const {
  return {m_sectionSelection.sections, m_formats.primary,
          sanitized(m_exportFilenameTemplate, kManualFallback), true};
}

// MARK: - Preview

void ExportsViewModel::setShowPreview(bool shown) {
  if (shown == m_showPreview) return;
  m_showPreview = shown;
  if (!shown && m_isLoadingPreview) {
    // Done while a build runs: stop it at its next section, drop its result.
    if (m_previewCancel) m_previewCancel->store(true);
    m_previewLoad->cancel();
    setPreviewLoading(false);
  }
  Q_EMIT previewChanged();
}

void ExportsViewModel::setPreviewLoading(bool loading) {
  if (loading == m_isLoadingPreview) return;
  m_isLoadingPreview = loading;
  Q_EMIT previewChanged();
  Q_EMIT actionsChanged();
}

void ExportsViewModel::buildPreview() {
  if (!m_previewLoad || !m_context) return;
  if (m_previewCancel) m_previewCancel->store(true);
  auto cancelled = std::make_shared<std::atomic<bool>>(false);
  m_previewCancel = cancelled;
  m_previewErrorMessage.reset();
  m_exportPreview.reset();
  m_copiedPreviewFileID.clear();
  setPreviewLoading(true);
  Q_EMIT previewChanged();

  const CombinedExportRequest request = combinedExportRequest();
  const std::vector<ExportFormat> formats = selectedFormats(m_formats);
  const FilterSnapshot base = exportSnapshotBase();
  const ExportFilterChoice choice = filterChoice();
  const ExportSettings settings = loadSettings();
  m_previewLoad->request(
      "",
      [request, formats, base, choice, settings, cancelled](const ScreenEnvironment& environment) {
        if (!environment.exportCoordinator)
          throw std::runtime_error("Exports are not available here.");
        const FilterSnapshot filters =
            finishExportSnapshot(base, choice, environment.dataService.get());
        ExportProgressSink sink;
        sink.isCancelled = [cancelled] { return cancelled->load(); };
        // The record is dropped once its texts are made.
        const auto [record, baseName] =
            environment.exportCoordinator->buildCombinedExport(request, filters, settings, &sink);
        return makeExportPreview(record, formats, baseName);
      },
      [this](LoadResult<KelvraExportPreview> result) {
        if (result.ok()) {
          m_exportPreview = std::move(result.value());
        } else {
          std::string message = result.errorMessage();
          try {
            std::rethrow_exception(result.error());
          } catch (const std::exception& error) {
            message = userFacingDescription(error);
          } catch (...) {
          }
          m_previewErrorMessage = message;
        }
        setPreviewLoading(false);
        Q_EMIT previewChanged();
      });
}

QVariantList ExportsViewModel::previewFiles() const {
  QVariantList files;
  if (!m_exportPreview) return files;
  for (const auto& file : m_exportPreview->files) {
    QVariantMap map;
    map.insert(QStringLiteral("id"), q(file.id));
    map.insert(QStringLiteral("filename"), q(file.filename));
    map.insert(QStringLiteral("formatName"), q(file.formatName));
    map.insert(QStringLiteral("sizeLabel"), q(file.sizeLabel));
    map.insert(QStringLiteral("content"), q(file.content));
    map.insert(QStringLiteral("isTruncated"), file.isTruncated);
    map.insert(QStringLiteral("truncationNote"),
               file.isTruncated ? tr("Preview is showing the start and end of a %1 file. %2 is "
                                     "omitted from the middle.")
                                      .arg(q(file.originalSizeLabel), q(file.omittedSizeLabel))
                                : QString());
    files.append(map);
  }
  return files;
}

QStringList ExportsViewModel::previewWarnings() const {
  QStringList warnings;
  if (m_exportPreview)
    for (const auto& warning : m_exportPreview->warnings) warnings.append(q(warning));
  return warnings;
}

QString ExportsViewModel::previewSummaryLine() const {
  const int files = m_exportPreview ? static_cast<int>(m_exportPreview->files.size()) : 0;
  const int sections = sectionCount();
  return tr("%1 file%2").arg(files).arg(files == 1 ? QString() : QStringLiteral("s")) +
         QStringLiteral(" \u2022 ") +
         tr("%1 section%2").arg(sections).arg(sections == 1 ? QString() : QStringLiteral("s")) +
         QStringLiteral(" \u2022 ") + dateRangeSummary();
}

QString ExportsViewModel::previewSubtitle() const {
  return tr("Expected %1 output for the current export settings.").arg(formatsList());
}

QString ExportsViewModel::previewFileSymbol() const {
  const auto formats = selectedFormats(m_formats);
  return formats.size() == 1 ? q(formatSymbol(formats.front())) : QStringLiteral("doc.text");
}

void ExportsViewModel::copyPreviewFile(const QString& id) {
  if (!m_exportPreview || !m_context) return;
  for (const auto& file : m_exportPreview->files) {
    if (q(file.id) != id) continue;
    m_context->copyToClipboard(q(file.content));
    m_copiedPreviewFileID = id;
    const quint64 copy = ++m_copyGeneration;
    Q_EMIT previewChanged();
    // Only the newest copy clears the mark; an older timer leaves it alone.
    QTimer::singleShot(kCopiedFeedbackMs, this, [this, copy] {
      if (copy != m_copyGeneration || m_copiedPreviewFileID.isEmpty()) return;
      m_copiedPreviewFileID.clear();
      Q_EMIT previewChanged();
    });
    return;
  }
}

// MARK: - Destination

void ExportsViewModel::setDeliveryKind(const QString& raw) {
  const auto kind = raw == QLatin1String("externalAPI") ? ExportDeliveryKind::externalAPI
                                                        : ExportDeliveryKind::localFolder;
  if (kind == m_selectedDeliveryKind) return;
  m_selectedDeliveryKind = kind;
  Q_EMIT deliveryChanged();
  Q_EMIT automationChanged();
  Q_EMIT runChanged();
}

QString ExportsViewModel::shownFolder(const std::optional<std::string>& path) const {
  const std::string folder = path ? *path : defaultExportFolder().string();
  return q(shortenedHomePath(folder, homeDirectory().string()));
}

QString ExportsViewModel::folderName() const {
  if (!m_exportDirectory) return q(defaultExportFolder().filename().string());
  const std::filesystem::path path(*m_exportDirectory);
  const auto name = path.has_filename() ? path.filename() : path.parent_path().filename();
  return q(name.empty() ? *m_exportDirectory : name.string());
}

QString ExportsViewModel::folderPath() const {
  return shownFolder(m_exportDirectory);
}
QString ExportsViewModel::resetFolderTooltip() const {
  return tr("Reset to default (%1)").arg(shownFolder(std::nullopt));
}
QString ExportsViewModel::chooserStartFolder() const {
  return q(m_exportDirectory ? *m_exportDirectory : defaultExportFolder().parent_path().string());
}

bool ExportsViewModel::showSensitiveWarning() const {
  return m_selectedDeliveryKind == ExportDeliveryKind::externalAPI &&
         includesSensitiveSections(m_sectionSelection.sections);
}

QString ExportsViewModel::manualFilenameSuffix() const {
  return q(manualExportFilenameSuffix(selectedFormats(m_formats)));
}
QString ExportsViewModel::autoFilenameSuffix() const {
  return q("." + fileExtension(m_formats.primary));
}
QString ExportsViewModel::autoExportFileName() const {
  return q(
      kelvra::autoExportFileName(m_autoExportFilenameTemplate.toStdString(), m_formats.primary));
}

QString ExportsViewModel::sanitizedFilename(const QString& text, const QString& fallback) const {
  return q(ExportSettings::sanitizedFilename(text.toStdString(), fallback.toStdString()));
}

void ExportsViewModel::setExportDirectory(const QString& path) {
  if (path.isEmpty()) return;
  // A typed folder still being looked at is superseded by this one.
  ++m_typedFolderGeneration;
  m_folderError.clear();
  ExportSettings settings = loadSettings();
  settings.defaultExportDirectoryPath = path.toStdString();
  settings.deliveryDestination = ExportDeliveryDestination::localFolder(path.toStdString());
  const bool written = saveSettings(settings);
  m_exportDirectory = path.toStdString();
  m_selectedDeliveryKind = ExportDeliveryKind::localFolder;
  Q_EMIT deliveryChanged();
  Q_EMIT automationChanged();
  Q_EMIT runChanged();
  if (written) requestSnapshotWrite(1.0);
}

void ExportsViewModel::resetExportDirectory() {
  ++m_typedFolderGeneration;
  m_folderError.clear();
  ExportSettings settings = loadSettings();
  settings.defaultExportDirectoryPath.reset();
  settings.deliveryDestination = ExportDeliveryDestination::localFolder(std::nullopt);
  const bool written = saveSettings(settings);
  m_exportDirectory.reset();
  m_selectedDeliveryKind = ExportDeliveryKind::localFolder;
  Q_EMIT deliveryChanged();
  Q_EMIT automationChanged();
  Q_EMIT runChanged();
  if (written) requestSnapshotWrite(1.0);
}

// MARK: - External API form

void ExportsViewModel::apiDidChange() {
  Q_EMIT apiChanged();
}

void ExportsViewModel::setApiEndpoint(const QString& text) {
  if (text == apiEndpoint()) return;
  m_apiDestination.endpointURLString = text.toStdString();
  apiDidChange();
}

void ExportsViewModel::setApiMethod(const QString& raw) {
  for (const auto method :
       {ExternalAPIHTTPMethod::post, ExternalAPIHTTPMethod::put, ExternalAPIHTTPMethod::patch}) {
    if (raw.toStdString() != rawValue(method) || method == m_apiDestination.method) continue;
    m_apiDestination.method = method;
    apiDidChange();
  }
}

void ExportsViewModel::setApiBodyMode(const QString& raw) {
  for (const auto mode : {ExternalAPIBodyMode::jsonEnvelope, ExternalAPIBodyMode::rawContent}) {
    if (raw.toStdString() != rawValue(mode) || mode == m_apiDestination.bodyMode) continue;
    m_apiDestination.bodyMode = mode;
    apiDidChange();
  }
}

void ExportsViewModel::setApiAuthMode(const QString& raw) {
  for (const auto mode : {ExternalAPIAuthMode::none, ExternalAPIAuthMode::bearerToken,
                          ExternalAPIAuthMode::apiKeyHeader}) {
    if (raw.toStdString() != rawValue(mode) || mode == m_apiDestination.authMode) continue;
    m_apiDestination.authMode = mode;
    apiDidChange();
  }
}

void ExportsViewModel::setApiKeyHeaderName(const QString& text) {
  if (text == apiKeyHeaderName()) return;
  m_apiDestination.apiKeyHeaderName = text.toStdString();
  apiDidChange();
}

void ExportsViewModel::setApiRetryCount(int count) {
  count = std::clamp(count, 0, 5);
  if (count == apiRetryCount()) return;
  m_apiDestination.retryCount = count;
  apiDidChange();
}

void ExportsViewModel::setApiTimeoutSeconds(int seconds) {
  seconds = std::clamp(seconds, 5, 120);
  if (seconds == apiTimeoutSeconds()) return;
  m_apiDestination.timeoutSeconds = seconds;
  apiDidChange();
}

void ExportsViewModel::setApiSecretInput(const QString& text) {
  if (text == m_apiSecretInput) return;
  m_apiSecretInput = text;
  apiDidChange();
}

QString ExportsViewModel::secretPlaceholder() const {
  return m_apiHasSavedSecret ? tr("Paste a new secret to replace the saved one")
                             : tr("Paste secret");
}

QVariantList ExportsViewModel::methodOptions() {
  QVariantList options;
  for (const char* method : {"POST", "PUT", "PATCH"})
    options.append(QVariantMap{{QStringLiteral("value"), QString::fromLatin1(method)},
                               {QStringLiteral("title"), QString::fromLatin1(method)}});
  return options;
}

QVariantList ExportsViewModel::bodyModeOptions() {
  QVariantList options;
  for (const auto mode : {ExternalAPIBodyMode::jsonEnvelope, ExternalAPIBodyMode::rawContent})
    options.append(QVariantMap{{QStringLiteral("value"), q(rawValue(mode))},
                               {QStringLiteral("title"), q(displayName(mode))}});
  return options;
}

QVariantList ExportsViewModel::authModeOptions() {
  QVariantList options;
  for (const auto mode : {ExternalAPIAuthMode::none, ExternalAPIAuthMode::bearerToken,
                          ExternalAPIAuthMode::apiKeyHeader})
    options.append(QVariantMap{{QStringLiteral("value"), q(rawValue(mode))},
                               {QStringLiteral("title"), q(displayName(mode))}});
  return options;
}

void ExportsViewModel::updateCustomHeaders() {
  std::vector<ExportOptionListModel::Row> rows;
  for (const auto& header : m_apiDestination.customHeaders) {
    ExportOptionListModel::Row row;
    row.key = q(header.id);
    row.title = q(header.name);
    row.subtitle = q(header.value);
    row.selected = header.isEnabled;
    rows.push_back(std::move(row));
  }
  m_customHeaders.setRows(std::move(rows));
}

void ExportsViewModel::addCustomHeader() {
  m_apiDestination.customHeaders.push_back({makeUuid(), "", "", true});
  updateCustomHeaders();
  apiDidChange();
}

void ExportsViewModel::removeCustomHeader(const QString& id) {
  std::erase_if(m_apiDestination.customHeaders,
                [&](const auto& header) { return header.id == id.toStdString(); });
  updateCustomHeaders();
  apiDidChange();
}

void ExportsViewModel::setCustomHeaderName(const QString& id, const QString& name) {
  for (auto& header : m_apiDestination.customHeaders)
    if (header.id == id.toStdString()) header.name = name.toStdString();
  updateCustomHeaders();
}

void ExportsViewModel::setCustomHeaderValue(const QString& id, const QString& value) {
  for (auto& header : m_apiDestination.customHeaders)
    if (header.id == id.toStdString()) header.value = value.toStdString();
  updateCustomHeaders();
}

void ExportsViewModel::setCustomHeaderEnabled(const QString& id, bool enabled) {
  for (auto& header : m_apiDestination.customHeaders)
    if (header.id == id.toStdString()) header.isEnabled = enabled;
  updateCustomHeaders();
}

void ExportsViewModel::setApiStatus(const QString& message, bool isError) {
  m_apiStatusMessage = message;
  m_apiStatusIsError = isError;
  apiDidChange();
}

void ExportsViewModel::setSecretBusy(bool busy) {
  m_isSecretBusy = busy;
  apiDidChange();
}

void ExportsViewModel::secretStored() {
  m_apiSecretInput.clear();
  m_apiHasSavedSecret = true;
  apiDidChange();
}

namespace {

// Runs `work` on a worker with the export screen's scope and hands its error
// text (empty when it succeeded) back to `done` on the main thread while
// `owner` lives.
void onWorker(QObject* owner, std::function<void()> work,
              std::function<void(const std::string& error)> done) {
  QPointer<QObject> self(owner);
  DataAccessContext::withScope(DataAccessScope::screen(NavigationDestination::exportData), [&] {
    BackgroundExecutor().submit([self, work = std::move(work), done = std::move(done)] {
      std::string error;
      try {
        work();
      } catch (const std::exception& failure) {
        error = userFacingDescription(failure);
      }
      postToMainThread([self, error, done] {
        if (self) done(error);
      });
    });
  });
}

}  // namespace

void ExportsViewModel::submitTypedFolder(const QString& text) {
  const quint64 generation = ++m_typedFolderGeneration;
  auto check = std::make_shared<TypedFolderCheck>();
  // A typed path may sit on a slow or hung mount: looked at off the main thread.
  onWorker(
      this, [check, typed = text.toStdString()] { *check = checkTypedFolder(typed, homeDirectory().string()); },
      [this, check, generation](const std::string& error) {
        if (generation != m_typedFolderGeneration) return;  // a newer one was typed
        if (check->path) {
          setExportDirectory(q(*check->path));
          return;
        }
        reportFolderProblem(q(error.empty() ? check->error : error));
      });
}

void ExportsViewModel::reportFolderProblem(const QString& message) {
  m_folderError = message;
  Q_EMIT deliveryChanged();
}

void ExportsViewModel::saveAPISecret() {
  const std::string secret = trimmedWhitespace(m_apiSecretInput.toStdString());
  if (secret.empty() || m_isSecretBusy || !m_services.credentialStore) return;
  // A secret whose destination the settings do not hold would be orphaned:
  // the form goes in first (not validated, not made active).
  ExportSettings settings = loadSettings();
  const std::string credentialID = m_apiDestination.credentialID;
  const auto* active =
      settings.deliveryDestination
          ? std::get_if<ExternalAPIExportDestination>(&settings.deliveryDestination->value)
          : nullptr;
  const bool known = (active && active->credentialID == credentialID) ||
                     (settings.externalAPIDestination &&
                      settings.externalAPIDestination->credentialID == credentialID);
  if (!known) {
    settings.externalAPIDestination = m_apiDestination;
    std::string error;
    if (!settings.save(*m_services.preferences, &error)) {
      setApiStatus(tr("Export settings could not be saved: %1").arg(q(error)), true);
      return;
    }
  }
  setSecretBusy(true);
  const auto store = m_services.credentialStore;
  onWorker(
      this,
      [store, secret, credentialID] {
        checkSecretIsStorable(secret);
        store->saveSecret(secret, credentialID);
      },
      [this](const std::string& error) {
        setSecretBusy(false);
        if (!error.empty()) {
          setApiStatus(q(error), true);
          return;
        }
        secretStored();
        setApiStatus(tr("Secret saved"), false);
      });
}

void ExportsViewModel::clearAPISecret() {
  if (m_isSecretBusy || !m_services.credentialStore) return;
  setSecretBusy(true);
  const auto store = m_services.credentialStore;
  const std::string credentialID = m_apiDestination.credentialID;
  onWorker(
      this, [store, credentialID] { store->deleteSecret(credentialID); },
      [this](const std::string& error) {
        setSecretBusy(false);
        if (!error.empty()) {
          setApiStatus(q(error), true);
          return;
        }
        m_apiHasSavedSecret = false;
        m_apiSecretInput.clear();
        setApiStatus(tr("Secret cleared"), false);
      });
}

void ExportsViewModel::saveAPIDestination() {
  DestinationSave saved = saveDeliveryDestination();
  if (!saved.destination) {
    setApiStatus(q(saved.error), true);
    return;
  }
  if (!saved.settingsError.empty()) {
    setApiStatus(q(saved.settingsError), true);
    return;
  }
  if (!saved.secret) {
    setApiStatus(tr("Saved"), false);
    return;
  }
  setSecretBusy(true);
  auto secret = *saved.secret;
  onWorker(
      this,
      [secret] {
        checkSecretIsStorable(secret.secret);
        secret.store->saveSecret(secret.secret, secret.credentialID);
      },
      [this](const std::string& error) {
        setSecretBusy(false);
        if (!error.empty()) {
          setApiStatus(q(error), true);  // the input keeps the secret
          return;
        }
        secretStored();
        setApiStatus(tr("Saved"), false);
      });
}

void ExportsViewModel::testConnection() {
  if (m_isTestingAPI || !m_context) return;
  m_isTestingAPI = true;
  apiDidChange();
  DestinationSave saved = saveDeliveryDestination();
  const auto fail = [this](const std::string& message) {
    m_isTestingAPI = false;
    setApiStatus(q(message), true);
  };
  if (!saved.destination) return fail(saved.error);
  if (!saved.settingsError.empty()) return fail(saved.settingsError);
  const auto* api = std::get_if<ExternalAPIExportDestination>(&saved.destination->value);
  const auto coordinator = m_context->environment().exportCoordinator;
  if (!api || !coordinator) {
    m_isTestingAPI = false;
    apiDidChange();
    return;
  }
  if (saved.secret) setSecretBusy(true);
  auto response = std::make_shared<ExternalAPIExportResponse>();
  auto stored = std::make_shared<std::atomic<bool>>(false);
  onWorker(
      this,
      [secret = saved.secret, destination = *api, coordinator, response, stored] {
        if (secret) {
          checkSecretIsStorable(secret->secret);
          secret->store->saveSecret(secret->secret, secret->credentialID);
          stored->store(true);
        }
        *response = coordinator->testAPIConnection(destination);
      },
      [this, response, stored](const std::string& error) {
        if (m_isSecretBusy) setSecretBusy(false);
        if (stored->load()) secretStored();
        m_isTestingAPI = false;
        if (!error.empty()) {
          setApiStatus(q(error), true);
          return;
        }
        setApiStatus(QStringLiteral("HTTP %1").arg(response->statusCode), false);
      });
}

// MARK: - Automation

bool ExportsViewModel::hasSchedule() const {
  return m_services.scheduleStore && m_services.scheduleStore->schedule().has_value();
}

bool ExportsViewModel::scheduleEnabled() const {
  return hasSchedule() && m_services.scheduleStore->schedule()->isEnabled;
}

QString ExportsViewModel::scheduleButtonTitle() const {
  return hasSchedule() ? tr("Update Schedule") : tr("Schedule This Export");
}

QString ExportsViewModel::automationNote() const {
  return q(kelvra::automationNote(m_selectedDeliveryKind, hasSchedule(),
                                  autoExportFileName().toStdString()));
}

QString ExportsViewModel::liveAutoExportStateText() const {
  if (!m_isFormattedAutoExportEnabled)
    return tr("Off. Existing auto-export files are left in place but will not be refreshed.");
  return tr("Maintains %1 locally with the selected format, sections, and date range.")
      .arg(autoExportFileName());
}

QString ExportsViewModel::liveAutoExportStatusLine() const {
  return q(kelvra::liveAutoExportStatusLine(m_sectionSelection.sections.size(), m_scheduleRange,
                                            shownFolder(m_exportDirectory).toStdString(),
                                            autoExportFileName().toStdString()));
}

bool ExportsViewModel::showRawInputWarning() const {
  const auto& sections = m_sectionSelection.sections;
  return m_isFormattedAutoExportEnabled &&
         (std::find(sections.begin(), sections.end(), ExportSection::inputRawKeystrokes) !=
              sections.end() ||
          std::find(sections.begin(), sections.end(), ExportSection::inputRawMouseEvents) !=
              sections.end());
}

QVariantList ExportsViewModel::scheduleRangeOptions() {
  QVariantList options;
  for (const auto range : kelvra::scheduleRangeOptions())
    options.append(QVariantMap{{QStringLiteral("value"), q(rawValue(range))},
                               {QStringLiteral("title"), q(displayName(range))}});
  return options;
}

QString ExportsViewModel::scheduleDescriptionLine() const {
  if (!hasSchedule()) return {};
  const auto& schedule = *m_services.scheduleStore->schedule();
  return q(schedule.description() + " \u00b7 " + displayName(schedule.relativeDateRange));
}

bool ExportsViewModel::hasLastRun() const {
  return hasSchedule() && m_services.scheduleStore->schedule()->lastRunAt;
}

bool ExportsViewModel::lastRunSucceeded() const {
  return hasSchedule() && m_services.scheduleStore->schedule()->lastRunSuccess == true;
}

QString ExportsViewModel::lastRunText() const {
  if (!hasLastRun()) return tr("No runs yet");
  const auto& schedule = *m_services.scheduleStore->schedule();
  const QDateTime at = QDateTime::fromMSecsSinceEpoch(
      std::chrono::duration_cast<std::chrono::milliseconds>(schedule.lastRunAt->time_since_epoch())
          .count());
  QString text = tr("Last run %1")
                     .arg(m_locale.mediumDate(at.date()) + QStringLiteral(", ") +
                          QLocale().toString(at.time(), QLocale::ShortFormat));
  if (schedule.lastRunError) text += QStringLiteral(" \u2014 ") + q(*schedule.lastRunError);
  return text;
}

bool ExportsViewModel::isRunningScheduleNow() const {
  return m_services.scheduleRunner && m_services.scheduleRunner->isRunning();
}

void ExportsViewModel::setLiveAutoExportEnabled(bool enabled) {
  const bool previous = m_isFormattedAutoExportEnabled;
  m_isFormattedAutoExportEnabled = enabled;
  if (!persistAutomationSettings(true, false, enabled)) {
    // Not stored: the switch shows what is in force.
    m_isFormattedAutoExportEnabled = previous;
    Q_EMIT automationChanged();
  }
}

void ExportsViewModel::setScheduleEnabled(bool enabled) {
  if (!hasSchedule()) return;
  auto& store = *m_services.scheduleStore;
  const auto previous = store.schedule();
  if (!store.setEnabled(enabled)) {
    store.setSchedule(previous);
    showNotice(tr("The schedule could not be saved: %1").arg(q(store.lastSaveError())));
  }
  Q_EMIT automationChanged();
}

void ExportsViewModel::setScheduleTime(int hour, int minute) {
  hour = std::clamp(hour, 0, 23);
  minute = std::clamp(minute, 0, 59);
  if (hour == m_scheduleHour && minute == m_scheduleMinute) return;
  m_scheduleHour = hour;
  m_scheduleMinute = minute;
  Q_EMIT automationChanged();
}

void ExportsViewModel::setScheduleRangeRaw(const QString& raw) {
  if (const auto range = relativeDateRangeFromRaw(raw.toStdString())) setScheduleRange(*range);
}

void ExportsViewModel::saveSchedule() {
  if (!m_services.scheduleStore || m_isSecretBusy) return;
  DestinationSave saved = saveDeliveryDestination();
  const std::string error = !saved.destination ? saved.error : saved.settingsError;
  if (!error.empty()) {
    if (m_run) m_run->reportFailure(error);
    return;
  }
  if (!saved.secret) return continueSchedule(*saved.destination);
  setSecretBusy(true);
  auto secret = *saved.secret;
  const ExportDeliveryDestination destination = *saved.destination;
  onWorker(
      this,
      [secret] {
        checkSecretIsStorable(secret.secret);
        secret.store->saveSecret(secret.secret, secret.credentialID);
      },
      [this, destination](const std::string& failure) {
        setSecretBusy(false);
        if (!failure.empty()) {
          if (m_run) m_run->reportFailure(failure);
          return;
        }
        secretStored();
        continueSchedule(destination);
      });
}

void ExportsViewModel::continueSchedule(const ExportDeliveryDestination& destination) {
  auto& store = *m_services.scheduleStore;
  const auto previous = store.schedule();
  store.setSchedule(dailySchedule(m_scheduleHour, m_scheduleMinute, m_formats.primary,
                                  m_sectionSelection, m_scheduleRange, destination));
  if (!store.save()) {
    const std::string reason = store.lastSaveError();
    store.setSchedule(previous);
    showNotice(tr("The schedule could not be saved: %1").arg(q(reason)));
    return;
  }
  persistAutomationSettings(false, true, std::nullopt);
}

void ExportsViewModel::runScheduleNow() {
  if (!m_services.scheduleRunner || isRunningScheduleNow()) return;
  m_services.scheduleRunner->runNow();
  Q_EMIT automationChanged();
}

void ExportsViewModel::removeSchedule() {
  if (!hasSchedule()) return;
  auto& store = *m_services.scheduleStore;
  const auto previous = store.schedule();
  if (!store.clear()) {
    // Still on disk, it would come back and run after a restart: say so.
    const std::string reason = store.lastSaveError();
    store.setSchedule(previous);
    showNotice(tr("The schedule could not be removed: %1").arg(q(reason)));
  }
  Q_EMIT automationChanged();
}

// MARK: - Run pane

QString ExportsViewModel::runStatusTitle() const {
  return m_run && m_run->isExporting() ? tr("Export in Progress") : tr("Ready to Export");
}

QString ExportsViewModel::runSummary() const {
  return q(kelvra::runSummary(m_sectionSelection.sections.size(), selectedFormats(m_formats).size(),
                              selectedPreset(), m_selectedApps.size(), m_selectedCategories.size(),
                              m_selectedDeliveryKind));
}

QString ExportsViewModel::runHint() const {
  return m_selectedDeliveryKind == ExportDeliveryKind::externalAPI
             ? tr("Use the Export button in the sidebar to deliver this export to the configured "
                  "API.")
             : tr("Use the Export button in the sidebar to create the file.");
}

bool ExportsViewModel::showResultsCard() const {
  return m_run && !m_run->isExporting() &&
         (m_run->showSuccess() || m_run->showError() || m_run->wasCancelled());
}

bool ExportsViewModel::showSuccessRow() const {
  return m_run && m_run->showSuccess() && !m_run->lastDeliveryResults().empty();
}

QString ExportsViewModel::resultsTitle() const {
  return m_run ? q(deliverySummary(m_run->lastDeliveryResults()).title) : QString();
}
QString ExportsViewModel::resultsSubtitle() const {
  return m_run ? q(deliverySummary(m_run->lastDeliveryResults()).subtitle) : QString();
}
QString ExportsViewModel::resultsEndpoint() const {
  return m_run ? q(deliverySummary(m_run->lastDeliveryResults()).endpoint.value_or("")) : QString();
}
bool ExportsViewModel::canShowFiles() const {
  return m_run && !deliverySummary(m_run->lastDeliveryResults()).localFiles.empty();
}

void ExportsViewModel::showExportedFiles() {
  if (!m_run || !m_context || !m_context->fileRevealer()) return;
  QStringList paths;
  for (const auto& file : deliverySummary(m_run->lastDeliveryResults()).localFiles)
    paths.append(q(file));
  if (!paths.isEmpty()) m_context->fileRevealer()->reveal(paths, {});
}

}  // namespace kelvra
