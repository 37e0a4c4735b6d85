#include "export/ui/exports_view_model.h"

#include <QDate>
#include <QTimer>
#include <algorithm>
#include <future>
#include <utility>

#include "base/data_access.h"
#include "base/log.h"
#include "base/qt/executors.h"
#include "export/formatted_auto_exporter.h"
#include "export/settings/export_schedule.h"
#include "export/settings/scheduled_export_runner.h"
#include "export/ui/app_display_order.h"
#include "export/ui/export_date_range.h"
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
  const AppEnvironment environment = context->environment();
  m_services = environment.exportScreen;
  if (!m_services.preferences) m_services.preferences = standardPreferences();
  m_run = m_services.run.get();
  if (m_run) {
    connect(m_run, &ExportRunController::stateChanged, this, &ExportsViewModel::actionsChanged);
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
  Q_EMIT deliveryChanged();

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
      [snapshot](const AppEnvironment& environment) {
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
  ExportDeliveryDestination destination = ExportDeliveryDestination::localFolder(std::nullopt);
  if (const auto error = saveLocalDeliveryDestination(destination)) {
    m_run->startFailed(*error);
    return;
  }
  const AppEnvironment environment = m_context->environment();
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
  job.destination = std::move(destination);
  m_run->start(std::move(job));
}

void ExportsViewModel::cancelExport() {
  if (m_run) m_run->cancel();
}

std::optional<std::string> ExportsViewModel::saveLocalDeliveryDestination(
    ExportDeliveryDestination& saved) {
  saved = ExportDeliveryDestination::localFolder(m_exportDirectory);
  ExportSettings settings = loadSettings();
  settings.deliveryDestination = saved;
  settings.defaultExportDirectoryPath = m_exportDirectory;
  // A failed write is in the notice row; the run goes on with the destination it was given.
  saveSettings(settings);
  return std::nullopt;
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

void ExportsViewModel::persistAutomationSettings(bool force, bool enableLiveAutoExport,
                                                 std::optional<bool> liveAutoExportEnabled) {
  const ExportAutomationFormState current = automationFormState();
  const ExportSettings stored = loadSettings();
  const AutomationSaveDecision decision = decideAutomationSave(
      force, enableLiveAutoExport, liveAutoExportEnabled, m_isFormattedAutoExportEnabled,
      m_hydratedAutomationState, current, stored.autoSaveFormattedExportEnabled);
  if (decision.save) {
    ExportSettings settings = stored;
    settings.autoSaveExportFormat = current.selectedFormat;
    settings.autoSaveExportSections = current.sectionSelection;
    settings.autoSaveRelativeDateRange = current.scheduleRange;
    if (!settings.autoSaveFilenameTemplate) settings.autoSaveFilenameTemplate = kAutoFallback;
    settings.autoSaveFormattedExportEnabled = decision.enabled;
    saveSettings(settings);
  }
  // The screen keeps what the user set even when the write failed.
  m_isFormattedAutoExportEnabled = decision.enabled;
  m_hydratedAutomationState = current;
  Q_EMIT automationChanged();
  if (decision.enabled) requestSnapshotWrite(1.0);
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
  m_editingPreset = blankPreset(now());
  Q_EMIT presetEditingChanged();
}

void ExportsViewModel::editPreset(const QString& id) {
  for (const auto& preset : savedPresets()) {
    if (preset.id != id.toStdString()) continue;
    m_editingPreset = preset;
    Q_EMIT presetEditingChanged();
    return;
  }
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
  m_editingPreset.reset();
  updatePresetCards();
  filtersDidChange();
  Q_EMIT presetEditingChanged();
}

void ExportsViewModel::cancelPresetEditing() {
  if (!m_editingPreset) return;
  m_editingPreset.reset();
  Q_EMIT presetEditingChanged();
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
      [request, formats, base, choice, settings, cancelled](const AppEnvironment& environment) {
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

}  // namespace kelvra
