#include "export/ui/exports_view_model.h"

#include <QDate>
#include <utility>

#include "export/ui/export_date_range.h"
#include "export/ui/export_pane_support.h"

namespace kelvra {

using export_panes::kManualFallback;
using export_panes::q;
using export_panes::sanitized;

ExportsViewModel::ExportsViewModel(QObject* parent) : QObject(parent) {}

ExportsViewModel::~ExportsViewModel() = default;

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
  }
  connect(&m_preview, &ExportPreviewModel::loadingChanged, this, &ExportsViewModel::actionsChanged);
  m_runPane.start();
  m_destination.start();
  m_automation.start();
  m_filters.start();
  m_preview.start();
  if (auto* filter = context->filter()) {
    connect(filter, &kit::TimeRangeFilter::rangeChanged, this, &ExportsViewModel::rangeChanged);
  }
  connect(context, &ScreenContext::environmentChanged, this,
          [this] { m_filters.loadAvailableData(); });

  initializeFromSettings();
  updatePaneRows();
  m_configure.updateCards();
  m_filters.updatePresetCards();
  m_filters.updateSelectionRows();
  m_destination.updateCustomHeaders();
  Q_EMIT contextChanged();
  Q_EMIT paneChanged();
  Q_EMIT rangeChanged();
  filtersDidChange();
  prepareScreen();

  const QString page = context->initialPage();
  if (exportPaneFromRaw(page.toStdString())) {
    setSelectedExportPane(page);
  } else if (page == QLatin1String("preview")) {
    startPreview();
  } else if (page == QLatin1String("preset-editor")) {
    setSelectedExportPane(QStringLiteral("filters"));
    m_filters.createNewPreset();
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
  m_destination.initialize(settings);
  m_form.isFormattedAutoExportEnabled = settings.autoSaveFormattedExportEnabled.value_or(false);
}

void ExportsViewModel::prepareScreen() {
  m_automation.hydrate();
  m_destination.hydrate();
  m_filters.loadAvailableData();
}

void ExportsViewModel::formDidChange() {
  m_configure.updateCards();
  Q_EMIT formChanged();
  Q_EMIT actionsChanged();
}

void ExportsViewModel::filtersDidChange() {
  Q_EMIT filterChoiceChanged();
  Q_EMIT actionsChanged();
}

void ExportsViewModel::destinationDidChange() {
  Q_EMIT destinationChanged();
}

// MARK: - Sidebar

QString ExportsViewModel::selectedExportPane() const {
  return q(rawValue(m_selectedExportPane));
}
QString ExportsViewModel::selectedPaneTitle() const {
  return q(title(m_selectedExportPane));
}
QString ExportsViewModel::selectedPaneSubtitle() const {
  return q(subtitle(m_selectedExportPane));
}
QString ExportsViewModel::selectedPaneSymbol() const {
  return q(symbolName(m_selectedExportPane));
}
QString ExportsViewModel::modeTitle() const {
  return q(title(m_form.mode));
}
QString ExportsViewModel::modeSymbol() const {
  return q(symbolName(m_form.mode));
}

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
  return q(kelvra::formatsSummary(selectedFormats(m_form.formats)));
}
QString ExportsViewModel::formatsSymbol() const {
  return q(kelvra::formatsSymbol(selectedFormats(m_form.formats)));
}
QString ExportsViewModel::formatsList() const {
  return q(kelvra::formatsList(selectedFormats(m_form.formats)));
}
QString ExportsViewModel::sectionCountText() const {
  return tr("%1 selected").arg(sectionCount());
}
QString ExportsViewModel::exportButtonTitle() const {
  return q(kelvra::exportButtonTitle(selectedFormats(m_form.formats)));
}

bool ExportsViewModel::canPreview() const {
  return !m_preview.isLoadingPreview() && !(m_run && m_run->isExporting()) && sectionCount() > 0;
}

bool ExportsViewModel::canExport() const {
  return !(m_run && m_run->isExporting()) && sectionCount() > 0;
}

void ExportsViewModel::startPreview() {
  if (!canPreview()) return;
  setSelectedExportPane(QStringLiteral("run"));
  m_preview.setShowPreview(true);
  m_preview.buildPreview();
}

void ExportsViewModel::startExport() {
  if (!canExport() || !m_run || !m_context) return;
  setSelectedExportPane(QStringLiteral("run"));
  ExportDestinationPane::DestinationSave saved = m_destination.saveDeliveryDestination();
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
  job.formats = selectedFormats(m_form.formats);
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

// MARK: - Date range

Date ExportsViewModel::rangeStart() const {
  if (m_form.customStartDate) return *m_form.customStartDate;
  return m_context && m_context->filter() ? m_context->filter()->start() : Date{};
}

Date ExportsViewModel::rangeEnd() const {
  if (m_form.customEndDate) return *m_form.customEndDate;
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
  if (!m_form.customStartDate) m_form.customStartDate = rangeStart();
  if (!m_form.customEndDate) m_form.customEndDate = rangeEnd();
  m_showDatePicker = true;
  Q_EMIT rangeChanged();
}

void ExportsViewModel::setRangeStartDay(const QString& dayKey) {
  const auto start = pickedStartOfDay(dayKey.toStdString(), m_calendar);
  if (!start) return;
  m_form.customStartDate = *start;
  Q_EMIT rangeChanged();
}

void ExportsViewModel::setRangeEndDay(const QString& dayKey) {
  const auto end = pickedEndOfDay(dayKey.toStdString(), m_calendar);
  if (!end) return;
  m_form.customEndDate = *end;
  Q_EMIT rangeChanged();
}

void ExportsViewModel::applyQuickSelect(const QString& raw) {
  const auto select = exportQuickSelectFromRaw(raw.toStdString());
  if (!select) return;
  const ExportDateRange range = quickSelectRange(*select, now(), m_calendar);
  m_form.customStartDate = range.start;
  m_form.customEndDate = range.end;
  Q_EMIT rangeChanged();
}

void ExportsViewModel::resetDateRange() {
  if (!hasCustomDateRange()) return;
  m_form.customStartDate.reset();
  m_form.customEndDate.reset();
  Q_EMIT rangeChanged();
}

// MARK: - Snapshot and request

FilterSnapshot ExportsViewModel::exportSnapshotBase() const {
  FilterSnapshot global =
      m_context && m_context->filter() ? m_context->filter()->snapshot() : FilterSnapshot{};
  return kelvra::exportSnapshotBase(std::move(global), m_form.customStartDate,
                                    m_form.customEndDate);
}

ExportFilterChoice ExportsViewModel::filterChoice() const {
  return {m_filters.selectedPreset(), m_form.selectedApps, m_form.selectedCategories};
}

CombinedExportRequest ExportsViewModel::combinedExportRequest() const {
  return {m_form.sectionSelection.sections, m_form.formats.primary,
          sanitized(m_form.exportFilenameTemplate, kManualFallback), true};
}

}  // namespace kelvra
