#include "export/ui/preset_editor_model.h"

#include <algorithm>

#include "base/hour_labels.h"
#include "export/ui/app_display_order.h"
#include "export/ui/export_delivery.h"
#include "store/models.h"

namespace kelvra {
namespace {

QString q(const std::string& text) {
  return QString::fromStdString(text);
}

}  // namespace

// MARK: - App picker

AppPickerModel::AppPickerModel(PresetEditorModel* editor, const QStringList& availableApps,
                               const ShortName& shortName)
    : QObject(editor), m_editor(editor) {
  for (const QString& app : sortedByAppDisplayName(availableApps, shortName)) {
    const QString shown = shortName(app);
    m_entries.push_back({app, shown, app.toLower(), shown.toLower()});
  }
  update();
}

void AppPickerModel::setSearchText(const QString& text) {
  if (text == m_searchText) return;
  m_searchText = text;
  update();
  Q_EMIT searchTextChanged();
}

QStringList AppPickerModel::filteredApps() const {
  const QString query = m_searchText.trimmed().toLower();
  QStringList apps;
  for (const auto& entry : m_entries)
    if (query.isEmpty() || entry.shownLower.contains(query) || entry.rawLower.contains(query))
      apps.append(entry.raw);
  return apps;
}

void AppPickerModel::update() {
  const QString query = m_searchText.trimmed().toLower();
  const auto& selected = m_editor->preset().selectedApps;
  std::vector<ExportOptionListModel::Row> rows;
  for (const auto& entry : m_entries) {
    if (!query.isEmpty() && !entry.shownLower.contains(query) && !entry.rawLower.contains(query))
      continue;
    ExportOptionListModel::Row row;
    row.key = entry.raw;
    row.title = entry.shown;
    row.selected = selected.contains(entry.raw.toStdString());
    rows.push_back(std::move(row));
  }
  m_rows.setRows(std::move(rows));
  Q_EMIT selectionChanged();
}

QString AppPickerModel::countText() const {
  return tr("%1 selected").arg(m_editor->preset().selectedApps.size());
}

void AppPickerModel::toggle(const QString& app) {
  auto apps = m_editor->preset().selectedApps;
  if (!apps.erase(app.toStdString())) apps.insert(app.toStdString());
  m_editor->setSelectedApps(std::move(apps));
  update();
}

void AppPickerModel::selectAll() {
  std::set<std::string> apps;
  for (const QString& app : filteredApps()) apps.insert(app.toStdString());
  m_editor->setSelectedApps(std::move(apps));
  update();
}

void AppPickerModel::clearAll() {
  m_editor->setSelectedApps({});
  update();
}

void AppPickerModel::done() {
  m_editor->closeAppPicker();
}

// MARK: - Time range sheet

TimeRangeEditorModel::TimeRangeEditorModel(PresetEditorModel* editor, TimeRangeConfig range)
    : QObject(editor), m_editor(editor), m_range(std::move(range)) {}

void TimeRangeEditorModel::setName(const QString& name) {
  if (name == this->name()) return;
  m_range.name = name.toStdString();
  Q_EMIT rangeChanged();
}

void TimeRangeEditorModel::setStartHour(int hour) {
  hour = std::clamp(hour, 0, 23);
  if (hour == m_range.startHour) return;
  m_range.startHour = hour;
  Q_EMIT rangeChanged();
}

void TimeRangeEditorModel::setEndHour(int hour) {
  hour = std::clamp(hour, 0, 23);
  if (hour == m_range.endHour) return;
  m_range.endHour = hour;
  Q_EMIT rangeChanged();
}

bool TimeRangeEditorModel::hourIsInRange(int hour, int start, int end) {
  if (end >= start) return start <= hour && hour < end;
  return hour >= start || hour < end;
}

QVariantList TimeRangeEditorModel::hourCells() const {
  QVariantList cells;
  for (int hour = 0; hour < 24; ++hour)
    cells.append(hourIsInRange(hour, m_range.startHour, m_range.endHour));
  return cells;
}

QVariantList TimeRangeEditorModel::hourOptions() {
  QVariantList options;
  for (int hour = 0; hour < 24; ++hour)
    options.append(QVariantMap{{QStringLiteral("value"), hour},
                               {QStringLiteral("title"), q(formatHour12(hour))}});
  return options;
}

void TimeRangeEditorModel::save() {
  m_editor->saveEditedRange(m_range);
}
void TimeRangeEditorModel::cancel() {
  m_editor->cancelRangeEditing();
}

// MARK: - Editor

PresetEditorModel::PresetEditorModel(ExportFilterPreset preset, QStringList availableApps,
                                     AppPickerModel::ShortName shortName, QObject* parent)
    : QObject(parent),
      m_preset(std::move(preset)),
      m_availableApps(std::move(availableApps)),
      m_shortName(std::move(shortName)) {
  // Ranges that share an id (copies of one quick range) each get their own,
  // so editing or removing a row acts on that row alone.
  std::set<std::string> seen;
  for (auto& range : m_preset.timeRanges) {
    if (!seen.insert(range.id).second) range.id = makeUuid();
    seen.insert(range.id);
  }
  changed();
}

PresetEditorModel::~PresetEditorModel() = default;

void PresetEditorModel::changed() {
  QStringList apps;
  for (const auto& app : m_preset.selectedApps) apps.append(q(app));
  std::vector<ExportOptionListModel::Row> chips;
  for (const QString& app : sortedByAppDisplayName(apps, m_shortName)) {
    ExportOptionListModel::Row row;
    row.key = app;
    row.title = m_shortName(app);
    chips.push_back(std::move(row));
  }
  m_appChips.setRows(std::move(chips));
  std::vector<ExportOptionListModel::Row> ranges;
  for (const auto& range : m_preset.timeRanges) {
    ExportOptionListModel::Row row;
    row.key = q(range.id);
    row.title = q(range.displayName());
    ranges.push_back(std::move(row));
  }
  m_timeRanges.setRows(std::move(ranges));
  Q_EMIT presetChanged();
}

QString PresetEditorModel::title() const {
  return m_preset.name.empty() ? tr("New Filter Preset") : tr("Edit Filter Preset");
}

void PresetEditorModel::setName(const QString& name) {
  if (name == this->name()) return;
  m_preset.name = name.toStdString();
  changed();
}

void PresetEditorModel::setDescriptionText(const QString& text) {
  std::optional<std::string> description;
  if (!text.isEmpty()) description = text.toStdString();
  if (description == m_preset.description) return;
  m_preset.description = std::move(description);
  changed();
}

void PresetEditorModel::setAppFilterMode(const QString& raw) {
  const auto mode =
      raw == QLatin1String("exclude") ? AppFilterMode::exclude : AppFilterMode::include;
  if (mode == m_preset.appFilterMode) return;
  m_preset.appFilterMode = mode;
  changed();
}

QVariantList PresetEditorModel::weekdayStates() const {
  QVariantList states;
  for (int day = 0; day < 7; ++day) states.append(m_preset.selectedWeekdays.contains(day));
  return states;
}

QVariantMap PresetEditorModel::durationMap(std::optional<double> seconds) const {
  const DurationPickerParts parts = durationPickerParts(seconds);
  return {{QStringLiteral("hours"), parts.hours},
          {QStringLiteral("minutes"), parts.minutes},
          {QStringLiteral("listed"), parts.listed},
          {QStringLiteral("text"), q(parts.text)}};
}

QVariantMap PresetEditorModel::minimumDuration() const {
  return durationMap(m_preset.minDurationSeconds);
}
QVariantMap PresetEditorModel::maximumDuration() const {
  return durationMap(m_preset.maxDurationSeconds);
}

bool PresetEditorModel::hasAnyFilter() const {
  return !m_preset.selectedApps.empty() || !m_preset.timeRanges.empty() ||
         m_preset.selectedWeekdays.size() < 7 || m_preset.minDurationSeconds ||
         m_preset.maxDurationSeconds;
}

// An empty weekday set would export every day: Save waits for a day.
bool PresetEditorModel::canSave() const {
  return !m_preset.name.empty() && !m_preset.selectedWeekdays.empty();
}

QString PresetEditorModel::saveHint() const {
  return m_preset.selectedWeekdays.empty() ? tr("Choose at least one day") : QString();
}

void PresetEditorModel::setSelectedApps(std::set<std::string> apps) {
  if (apps == m_preset.selectedApps) return;
  m_preset.selectedApps = std::move(apps);
  changed();
}

void PresetEditorModel::clearApps() {
  setSelectedApps({});
}

void PresetEditorModel::removeApp(const QString& app) {
  auto apps = m_preset.selectedApps;
  apps.erase(app.toStdString());
  setSelectedApps(std::move(apps));
}

void PresetEditorModel::openAppPicker() {
  m_appPicker = std::make_unique<AppPickerModel>(this, m_availableApps, m_shortName);
  Q_EMIT appPickerChanged();
}

void PresetEditorModel::closeAppPicker() {
  if (!m_appPicker) return;
  // The sheet may still be drawing from it: let the event loop end first.
  m_appPicker.release()->deleteLater();
  Q_EMIT appPickerChanged();
}

void PresetEditorModel::addQuickRange(int index) {
  static const TimeRangeConfig* const quick[] = {
      &TimeRangeConfig::workHours(), &TimeRangeConfig::earlyMorning(), &TimeRangeConfig::evening(),
      &TimeRangeConfig::lateNight()};
  if (index < 0 || index >= 4) return;
  const TimeRangeConfig& shared = *quick[index];
  const bool present =
      std::any_of(m_preset.timeRanges.begin(), m_preset.timeRanges.end(), [&](const auto& range) {
        return range.startHour == shared.startHour && range.endHour == shared.endHour;
      });
  if (present) return;
  TimeRangeConfig copy = shared;
  copy.id = makeUuid();
  m_preset.timeRanges.push_back(std::move(copy));
  changed();
}

void PresetEditorModel::beginCustomRange() {
  m_rangeEditor =
      std::make_unique<TimeRangeEditorModel>(this, TimeRangeConfig{makeUuid(), "", 9, 17});
  Q_EMIT rangeEditorChanged();
}

void PresetEditorModel::editRange(const QString& id) {
  for (const auto& range : m_preset.timeRanges) {
    if (range.id != id.toStdString()) continue;
    m_rangeEditor = std::make_unique<TimeRangeEditorModel>(this, range);
    Q_EMIT rangeEditorChanged();
    return;
  }
}

void PresetEditorModel::removeRange(const QString& id) {
  const auto before = m_preset.timeRanges.size();
  std::erase_if(m_preset.timeRanges,
                [&](const auto& range) { return range.id == id.toStdString(); });
  if (m_preset.timeRanges.size() != before) changed();
}

void PresetEditorModel::saveEditedRange(const TimeRangeConfig& range) {
  const auto it = std::find_if(m_preset.timeRanges.begin(), m_preset.timeRanges.end(),
                               [&](const auto& existing) { return existing.id == range.id; });
  if (it != m_preset.timeRanges.end()) {
    *it = range;
  } else {
    m_preset.timeRanges.push_back(range);
  }
  cancelRangeEditing();
  changed();
}

void PresetEditorModel::cancelRangeEditing() {
  if (!m_rangeEditor) return;
  m_rangeEditor.release()->deleteLater();
  Q_EMIT rangeEditorChanged();
}

void PresetEditorModel::toggleDay(int day) {
  if (day < 0 || day > 6) return;
  if (!m_preset.selectedWeekdays.erase(day)) m_preset.selectedWeekdays.insert(day);
  changed();
}

void PresetEditorModel::selectDays(const QString& set) {
  if (set == QLatin1String("weekdays")) {
    m_preset.selectedWeekdays = ExportFilterPreset::weekdaysOnly();
  } else if (set == QLatin1String("weekends")) {
    m_preset.selectedWeekdays = ExportFilterPreset::weekendsOnly();
  } else {
    m_preset.selectedWeekdays = ExportFilterPreset::allDays();
  }
  changed();
}

void PresetEditorModel::applyQuickDuration(const QString& choice) {
  if (choice == QLatin1String("30+")) {
    m_preset.minDurationSeconds = 1800;
    m_preset.maxDurationSeconds.reset();
  } else if (choice == QLatin1String("<5")) {
    m_preset.minDurationSeconds.reset();
    m_preset.maxDurationSeconds = 300;
  } else if (choice == QLatin1String("5-30")) {
    m_preset.minDurationSeconds = 300;
    m_preset.maxDurationSeconds = 1800;
  } else {
    m_preset.minDurationSeconds.reset();
    m_preset.maxDurationSeconds.reset();
  }
  changed();
}

void PresetEditorModel::setMinimumDuration(int hours, int minutes) {
  m_preset.minDurationSeconds = durationFromParts(hours, minutes);
  changed();
}

void PresetEditorModel::setMaximumDuration(int hours, int minutes) {
  m_preset.maxDurationSeconds = durationFromParts(hours, minutes);
  changed();
}

void PresetEditorModel::save() {
  if (canSave()) Q_EMIT saveRequested();
}

void PresetEditorModel::cancel() {
  Q_EMIT cancelRequested();
}

}  // namespace kelvra
