#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "export/settings/export_filter_preset.h"
#include "export/ui/export_option_list_model.h"
#include "export/ui/preset_editor_model.h"
#include "ui/screen/screen_load_runner.h"

namespace kelvra {

class ExportsViewModel;

// The Filters pane: the presets (All Data, the built-in ones, the user's, with
// the preset editor), and the apps and categories the export is limited to,
// picked in two sheets from what the window's range holds.
class ExportFiltersPane : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The export workspace owns its panes.")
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
  // The preset editor while it is open; null otherwise.
  Q_PROPERTY(kelvra::PresetEditorModel* presetEditor READ presetEditor NOTIFY presetEditingChanged)

 public:
  explicit ExportFiltersPane(ExportsViewModel& workspace);
  ~ExportFiltersPane() override;

  // Once, from the workspace's context: the preset store and the data load.
  void start();

  ExportOptionListModel* presetCards() { return &m_presetCards; }
  QString selectedPresetId() const;
  bool showPresetSummary() const;
  QString presetSummary() const;
  QString presetDescription() const;
  int selectedAppCount() const;
  int selectedCategoryCount() const;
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

  PresetEditorModel* presetEditor() const { return m_presetEditor.get(); }

  std::optional<ExportFilterPreset> selectedPreset() const;
  const std::optional<ExportFilterPreset>& editingPreset() const { return m_editingPreset; }
  const std::vector<ExportFilterPreset>& savedPresets() const;
  // The preset editor's result: updates or adds it, selects it, closes the editor.
  void savePreset(ExportFilterPreset preset);
  void cancelPresetEditing();

  // The apps and categories of the window's range, on a worker.
  void loadAvailableData();
  void updatePresetCards();
  void updateSelectionRows();

 Q_SIGNALS:
  void filtersChanged();
  void availableDataChanged();
  // The preset editor opens (editingPreset is set) or closes.
  void presetEditingChanged();

 private:
  QString shortAppName(const QString& app) const;
  QStringList sortedApps(const QStringList& apps) const;
  void savePresetStoreResult(bool written);
  void openPresetEditor(ExportFilterPreset preset);
  void closePresetEditor();
  // The export's filter choice changed: the pane, the actions and the run.
  void choiceDidChange();

  ExportsViewModel& m_workspace;
  std::unique_ptr<ExportFilterPresetStore> m_filterPresetStore;
  std::optional<ExportFilterPreset> m_editingPreset;
  QStringList m_availableApps;
  QStringList m_availableCategories;
  bool m_showAppPicker = false;
  bool m_showCategoryPicker = false;
  ExportOptionListModel m_presetCards;
  ExportOptionListModel m_appRows;
  ExportOptionListModel m_categoryRows;
  std::unique_ptr<PresetEditorModel> m_presetEditor;
  std::unique_ptr<ScreenLoadRunner> m_dataLoad;
};

}  // namespace kelvra
