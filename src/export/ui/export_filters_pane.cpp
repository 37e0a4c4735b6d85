#include "export/ui/export_filters_pane.h"

#include <algorithm>
#include <future>
#include <utility>

#include "base/data_access.h"
#include "base/log.h"
#include "export/ui/app_display_order.h"
#include "export/ui/export_delivery.h"
#include "export/ui/export_pane_support.h"
#include "export/ui/exports_view_model.h"

namespace kelvra {

using export_panes::q;

namespace {

constexpr int kAvailableAppLimit = 500;
constexpr int kAvailableCategoryLimit = 100;

struct AvailableExportData {
  QStringList apps;
  QStringList categories;
};

}  // namespace

ExportFiltersPane::ExportFiltersPane(ExportsViewModel& workspace)
    : QObject(&workspace), m_workspace(workspace) {
  connect(&workspace, &ExportsViewModel::filterChoiceChanged, this,
          &ExportFiltersPane::filtersChanged);
}

ExportFiltersPane::~ExportFiltersPane() = default;

void ExportFiltersPane::start() {
  ScreenContext* context = m_workspace.context();
  m_filterPresetStore = std::make_unique<ExportFilterPresetStore>(
      m_workspace.services().presetsFolder, m_workspace.clock());
  m_filterPresetStore->setObserver([this] {
    updatePresetCards();
    choiceDidChange();
  });
  m_dataLoad = std::make_unique<ScreenLoadRunner>(context, NavigationDestination::exportData,
                                                  "ExportsView.loadAvailableData", this);
  connect(m_dataLoad.get(), &ScreenLoadRunner::isLoadingChanged, this,
          &ExportFiltersPane::availableDataChanged);
}

void ExportFiltersPane::choiceDidChange() {
  m_workspace.filtersDidChange();
}

// MARK: - Available data

void ExportFiltersPane::loadAvailableData() {
  ScreenContext* context = m_workspace.context();
  if (!m_dataLoad || !context || !context->filter()) return;
  const FilterSnapshot snapshot = context->filter()->snapshot();
  m_dataLoad->request(
      "",
      [snapshot](const ScreenEnvironment& environment) {
        AvailableExportData data;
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
      [this](LoadResult<AvailableExportData> result) {
        if (!result.ok()) {
          logLine("ExportsView", "Failed to load available data: " + result.errorMessage(),
                  LogLevel::Error);
          return;
        }
        m_availableApps = std::move(result.value().apps);
        m_availableCategories = std::move(result.value().categories);
        ScreenContext* context = m_workspace.context();
        if (auto* provider = context ? context->iconProvider() : nullptr)
          provider->prefetchNames(m_availableApps);
        updateSelectionRows();
        Q_EMIT availableDataChanged();
        choiceDidChange();
      });
}

bool ExportFiltersPane::isLoadingAvailableData() const {
  return m_dataLoad && m_dataLoad->isLoading();
}

// MARK: - Presets

const std::vector<ExportFilterPreset>& ExportFiltersPane::savedPresets() const {
  static const std::vector<ExportFilterPreset> none;
  return m_filterPresetStore ? m_filterPresetStore->presets() : none;
}

QString ExportFiltersPane::selectedPresetId() const {
  return q(m_workspace.form().selectedPresetId.value_or(""));
}

std::optional<ExportFilterPreset> ExportFiltersPane::selectedPreset() const {
  const auto& id = m_workspace.form().selectedPresetId;
  if (!id) return std::nullopt;
  return findPreset(*id, savedPresets());
}

bool ExportFiltersPane::showPresetSummary() const {
  const auto preset = selectedPreset();
  return preset && presetFiltersSomething(*preset);
}

QString ExportFiltersPane::presetSummary() const {
  const auto preset = selectedPreset();
  return preset ? q(preset->summary()) : QString();
}

QString ExportFiltersPane::presetDescription() const {
  const auto preset = selectedPreset();
  return preset && preset->description ? q(*preset->description) : QString();
}

void ExportFiltersPane::updatePresetCards() {
  const auto& selectedId = m_workspace.form().selectedPresetId;
  std::vector<ExportOptionListModel::Row> rows;
  rows.push_back({QString(),
                  tr("All Data"),
                  {},
                  QStringLiteral("square.stack.3d.up"),
                  {},
                  !selectedId,
                  false});
  for (const auto& preset : ExportFilterPreset::builtInPresets()) {
    rows.push_back({q(preset.id),
                    q(preset.name),
                    {},
                    q(builtInPresetSymbol(preset)),
                    {},
                    selectedId == preset.id,
                    false});
  }
  for (const auto& preset : savedPresets()) {
    const bool selected = selectedId == preset.id;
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

void ExportFiltersPane::selectPreset(const QString& id) {
  std::optional<std::string> wanted;
  if (!id.isEmpty()) wanted = id.toStdString();
  auto& selectedId = m_workspace.form().selectedPresetId;
  if (wanted == selectedId) return;
  selectedId = std::move(wanted);
  updatePresetCards();
  choiceDidChange();
}

void ExportFiltersPane::createNewPreset() {
  openPresetEditor(blankPreset(m_workspace.now()));
}

void ExportFiltersPane::editPreset(const QString& id) {
  for (const auto& preset : savedPresets()) {
    if (preset.id != id.toStdString()) continue;
    openPresetEditor(preset);
    return;
  }
}

void ExportFiltersPane::openPresetEditor(ExportFilterPreset preset) {
  m_editingPreset = preset;
  if (m_presetEditor) m_presetEditor.release()->deleteLater();
  m_presetEditor = std::make_unique<PresetEditorModel>(
      std::move(preset), m_availableApps, [this](const QString& app) { return shortAppName(app); });
  ScreenContext* context = m_workspace.context();
  if (auto* provider = context ? context->iconProvider() : nullptr)
    provider->prefetchNames(m_availableApps);
  connect(m_presetEditor.get(), &PresetEditorModel::saveRequested, this,
          [this] { savePreset(m_presetEditor->preset()); });
  connect(m_presetEditor.get(), &PresetEditorModel::cancelRequested, this,
          [this] { cancelPresetEditing(); });
  Q_EMIT presetEditingChanged();
}

void ExportFiltersPane::closePresetEditor() {
  m_editingPreset.reset();
  // The sheet may still be drawing from it: let the event loop end first.
  if (m_presetEditor) m_presetEditor.release()->deleteLater();
  Q_EMIT presetEditingChanged();
}

void ExportFiltersPane::savePresetStoreResult(bool written) {
  if (written || !m_filterPresetStore) return;
  m_workspace.showNotice(
      tr("Filter presets could not be saved: %1").arg(q(m_filterPresetStore->lastSaveError())));
}

void ExportFiltersPane::duplicatePreset(const QString& id) {
  for (const auto& preset : savedPresets()) {
    if (preset.id != id.toStdString()) continue;
    const ExportFilterPreset original = preset;  // the list changes under us
    m_filterPresetStore->duplicate(original);
    savePresetStoreResult(m_filterPresetStore->lastSaveError().empty());
    return;
  }
}

void ExportFiltersPane::deletePreset(const QString& id) {
  if (m_filterPresetStore) savePresetStoreResult(m_filterPresetStore->remove(id.toStdString()));
  m_workspace.form().selectedPresetId.reset();
  updatePresetCards();
  choiceDidChange();
}

void ExportFiltersPane::savePreset(ExportFilterPreset preset) {
  if (!m_filterPresetStore) return;
  const auto& saved = savedPresets();
  const bool exists = std::any_of(saved.begin(), saved.end(),
                                  [&](const ExportFilterPreset& p) { return p.id == preset.id; });
  const std::string id = preset.id;
  savePresetStoreResult(exists ? m_filterPresetStore->update(std::move(preset))
                               : m_filterPresetStore->add(std::move(preset)));
  m_workspace.form().selectedPresetId = id;
  updatePresetCards();
  choiceDidChange();
  closePresetEditor();
}

void ExportFiltersPane::cancelPresetEditing() {
  if (!m_editingPreset) return;
  closePresetEditor();
}

// MARK: - Apps and categories

QString ExportFiltersPane::shortAppName(const QString& app) const {
  ScreenContext* context = m_workspace.context();
  if (auto* provider = context ? context->iconProvider() : nullptr)
    return provider->shortDisplayName(app);
  return q(appDisplayName(AppNameDisplayMode::shortName, app.toStdString(), {}, {}));
}

QStringList ExportFiltersPane::sortedApps(const QStringList& apps) const {
  return sortedByAppDisplayName(apps, [this](const QString& app) { return shortAppName(app); });
}

int ExportFiltersPane::selectedAppCount() const {
  return static_cast<int>(m_workspace.form().selectedApps.size());
}
int ExportFiltersPane::selectedCategoryCount() const {
  return static_cast<int>(m_workspace.form().selectedCategories.size());
}

QString ExportFiltersPane::appsStatusText() const {
  return q(kelvra::appsStatusText(m_workspace.form().selectedApps.size()));
}
QString ExportFiltersPane::categoriesStatusText() const {
  return q(kelvra::categoriesStatusText(m_workspace.form().selectedCategories.size()));
}

QString ExportFiltersPane::selectedAppsSummary() const {
  QStringList apps;
  for (const auto& app : m_workspace.form().selectedApps) apps.append(q(app));
  std::vector<std::string> names;
  for (const auto& app : sortedApps(apps)) names.push_back(shortAppName(app).toStdString());
  return q(selectionSummary(names));
}

QString ExportFiltersPane::selectedCategoriesSummary() const {
  const auto& categories = m_workspace.form().selectedCategories;
  return q(selectionSummary(std::vector<std::string>(categories.begin(), categories.end())));
}

void ExportFiltersPane::setShowAppPicker(bool shown) {
  if (shown == m_showAppPicker) return;
  m_showAppPicker = shown;
  if (shown) updateSelectionRows();
  Q_EMIT filtersChanged();
}

void ExportFiltersPane::setShowCategoryPicker(bool shown) {
  if (shown == m_showCategoryPicker) return;
  m_showCategoryPicker = shown;
  Q_EMIT filtersChanged();
}

void ExportFiltersPane::updateSelectionRows() {
  const ExportFormState& form = m_workspace.form();
  std::vector<ExportOptionListModel::Row> apps;
  apps.reserve(static_cast<std::size_t>(m_availableApps.size()));
  for (const QString& app : sortedApps(m_availableApps)) {
    ExportOptionListModel::Row row;
    row.key = app;
    row.title = shortAppName(app);
    row.selected = form.selectedApps.contains(app.toStdString());
    apps.push_back(std::move(row));
  }
  m_appRows.setRows(std::move(apps));
  std::vector<ExportOptionListModel::Row> categories;
  for (const QString& category : m_availableCategories) {
    ExportOptionListModel::Row row;
    row.key = category;
    row.title = category;
    row.selected = form.selectedCategories.contains(category.toStdString());
    categories.push_back(std::move(row));
  }
  m_categoryRows.setRows(std::move(categories));
}

QString ExportFiltersPane::appSelectionCountText() const {
  return tr("%1 of %2 selected")
      .arg(m_workspace.form().selectedApps.size())
      .arg(m_availableApps.size());
}

QString ExportFiltersPane::categorySelectionCountText() const {
  return tr("%1 of %2 selected")
      .arg(m_workspace.form().selectedCategories.size())
      .arg(m_availableCategories.size());
}

void ExportFiltersPane::toggleApp(const QString& app) {
  auto& selected = m_workspace.form().selectedApps;
  const std::string name = app.toStdString();
  if (!selected.erase(name)) selected.insert(name);
  updateSelectionRows();
  choiceDidChange();
}

void ExportFiltersPane::toggleCategory(const QString& category) {
  auto& selected = m_workspace.form().selectedCategories;
  const std::string name = category.toStdString();
  if (!selected.erase(name)) selected.insert(name);
  updateSelectionRows();
  choiceDidChange();
}

void ExportFiltersPane::selectAllApps() {
  auto& selected = m_workspace.form().selectedApps;
  selected.clear();
  for (const QString& app : m_availableApps) selected.insert(app.toStdString());
  updateSelectionRows();
  choiceDidChange();
}

void ExportFiltersPane::clearAllApps() {
  m_workspace.form().selectedApps.clear();
  updateSelectionRows();
  choiceDidChange();
}

void ExportFiltersPane::selectAllCategories() {
  auto& selected = m_workspace.form().selectedCategories;
  selected.clear();
  for (const QString& category : m_availableCategories) selected.insert(category.toStdString());
  updateSelectionRows();
  choiceDidChange();
}

void ExportFiltersPane::clearAllCategories() {
  m_workspace.form().selectedCategories.clear();
  updateSelectionRows();
  choiceDidChange();
}

void ExportFiltersPane::clearSelectedApps() {
  clearAllApps();
}
void ExportFiltersPane::clearSelectedCategories() {
  clearAllCategories();
}

void ExportFiltersPane::prefetchAppIcon(const QString& app) {
  ScreenContext* context = m_workspace.context();
  if (auto* provider = context ? context->iconProvider() : nullptr)
    provider->prefetch({app}, 1, 20);
}

}  // namespace kelvra
