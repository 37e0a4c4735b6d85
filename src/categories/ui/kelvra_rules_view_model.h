#pragma once

#include <QtQml/qqmlregistration.h>

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <vector>

#include "categories/ui/category_mapping_writer.h"
#include "categories/ui/category_screen_figures.h"
#include "categories/ui/rule_table_model.h"
#include "ui/screen/dashboard_view_model.h"
#include "ui/screen/screen_load_runner.h"

namespace kelvra {

// What one rules load brings, prepared on the worker: the period's top 100
// apps, every mapping, the lookup and the panel's figures.
struct RulesContent {
  std::vector<AppUsageSummary> topApps;
  std::vector<AppCategoryMapping> mappings;
  categories::CategoryLookup lookup;
  std::vector<categories::CategoryCountRow> categoryRows;
  categories::Coverage coverage;
  int unmappedCount = 0;
  QStringList appNames;  // for the icon prefetch
};
RulesContent makeRulesContent(std::vector<AppUsageSummary> topApps, std::vector<AppCategoryMapping> mappings);

// The rules screen: the period's apps with their categories, filtered by a
// search and the unmapped-only switch; an inline editor per row, removal,
// and one category for many ticked apps. The selection outlives searches,
// the switch and reloads. Writes run one batch at a time on a worker and
// are followed by a reload; a failed commit keeps its editor open with the
// error, a failed removal or bulk assignment leaves one line above the table
// until the next action (failed apps stay ticked).
class KelvraRulesViewModel : public kelvra::DashboardViewModel {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(bool isLoading READ isLoading NOTIFY loadingChanged)
  Q_PROPERTY(bool showsProgress READ showsProgress NOTIFY loadingChanged)
  Q_PROPERTY(bool isReloading READ isReloading NOTIFY loadingChanged)

  Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
  Q_PROPERTY(bool showUnmappedOnly READ showUnmappedOnly WRITE setShowUnmappedOnly NOTIFY showUnmappedOnlyChanged)
  Q_PROPERTY(int unmappedCount READ unmappedCount NOTIFY contentChanged)
  Q_PROPERTY(QString unmappedTitle READ unmappedTitle NOTIFY contentChanged)
  Q_PROPERTY(kelvra::RuleTableModel* rows READ rows CONSTANT)

  // Selection and the bulk bar.
  Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
  Q_PROPERTY(QString selectedText READ selectedText NOTIFY selectionChanged)
  Q_PROPERTY(bool allSelected READ allSelected NOTIFY selectionChanged)
  Q_PROPERTY(QString bulkCategory READ bulkCategory WRITE setBulkCategory NOTIFY bulkCategoryChanged)
  Q_PROPERTY(bool canAssign READ canAssign NOTIFY bulkCategoryChanged)
  // A failed removal or bulk assignment; empty once the next action starts.
  Q_PROPERTY(QString actionError READ actionError NOTIFY actionErrorChanged)

  // The inline editor of the row `editingRule` (empty: none).
  Q_PROPERTY(QString editingRule READ editingRule NOTIFY editingChanged)
  Q_PROPERTY(QString editCategory READ editCategory WRITE setEditCategory NOTIFY editCategoryChanged)
  Q_PROPERTY(bool canCommit READ canCommit NOTIFY editCategoryChanged)
  Q_PROPERTY(QString editError READ editError NOTIFY editingChanged)

  // The panel.
  Q_PROPERTY(QVariantList categoryRows READ categoryRows NOTIFY contentChanged)
  Q_PROPERTY(QString coverageCountText READ coverageCountText NOTIFY contentChanged)
  Q_PROPERTY(double coverageFraction READ coverageFraction NOTIFY contentChanged)
  Q_PROPERTY(QString coverageText READ coverageText NOTIFY contentChanged)
  Q_PROPERTY(QString coverageTone READ coverageTone NOTIFY contentChanged)
  Q_PROPERTY(QStringList suggestions READ suggestions CONSTANT)

 public:
  explicit KelvraRulesViewModel(QObject* parent = nullptr);
  ~KelvraRulesViewModel() override;

  bool isLoading() const;
  bool showsProgress() const { return isLoading() && !m_hasLoadedOnce; }
  bool isReloading() const { return isLoading() && m_hasLoadedOnce; }

  QString searchText() const { return m_searchText; }
  void setSearchText(const QString& text);
  bool showUnmappedOnly() const { return m_showUnmappedOnly; }
  void setShowUnmappedOnly(bool on);
  int unmappedCount() const { return m_content.unmappedCount; }
  QString unmappedTitle() const;
  RuleTableModel* rows() { return &m_rows; }

  int selectedCount() const { return static_cast<int>(m_selected.size()); }
  QString selectedText() const;
  bool allSelected() const;
  const QSet<QString>& selectedApps() const { return m_selected; }
  QString bulkCategory() const { return m_bulkCategory; }
  void setBulkCategory(const QString& category);
  bool canAssign() const { return !categories::isBlankCategory(m_bulkCategory); }
  QString actionError() const { return m_actionError; }

  QString editingRule() const { return m_editingRule; }
  QString editCategory() const { return m_editCategory; }
  void setEditCategory(const QString& category);
  bool canCommit() const { return !categories::isBlankCategory(m_editCategory); }
  QString editError() const { return m_editError; }

  QVariantList categoryRows() const;
  QString coverageCountText() const { return m_content.coverage.countText; }
  double coverageFraction() const { return m_content.coverage.percent / 100; }
  QString coverageText() const { return m_content.coverage.percentText; }
  QString coverageTone() const { return m_content.coverage.tone; }
  QStringList suggestions() const { return categories::suggestedCategories(); }
  const RulesContent& content() const { return m_content; }

  // Selection: one app's box, the header's box (selects the rows shown, or
  // empties the selection when as many apps are ticked as rows are shown),
  // and "Clear".
  Q_INVOKABLE void toggleSelection(const QString& appName);
  Q_INVOKABLE void toggleSelectAll();
  Q_INVOKABLE void clearSelection();
  // Gives `bulkCategory` to every ticked app, shown or not.
  Q_INVOKABLE void assignSelected();
  // A suggestion chip: the bulk field takes its name.
  Q_INVOKABLE void chooseSuggestion(const QString& category);

  // The inline editor: open it on a row (its category prefilled), commit
  // the typed category, or cancel.
  Q_INVOKABLE void beginEditing(const QString& appName);
  Q_INVOKABLE void commitEditing();
  Q_INVOKABLE void cancelEditing();
  // The trash button of a mapped row.
  Q_INVOKABLE void removeMapping(const QString& appName);

 Q_SIGNALS:
  void loadingChanged();
  void contentChanged();
  void searchTextChanged();
  void showUnmappedOnlyChanged();
  void selectionChanged();
  void bulkCategoryChanged();
  void actionErrorChanged();
  void editingChanged();
  void editCategoryChanged();

 protected:
  void load() override;

 private:
  void apply(LoadResult<RulesContent>& result);
  void rebuildRows();
  void setSelection(QSet<QString> selected);
  void setActionError(const QString& text);
  CategoryMappingWriter* writer();

  ScreenLoadRunner* m_load = nullptr;
  CategoryMappingWriter* m_writer = nullptr;
  bool m_hasLoadedOnce = false;
  RulesContent m_content;
  RuleTableModel m_rows;
  QString m_searchText;
  bool m_showUnmappedOnly = false;
  QSet<QString> m_selected;
  QString m_bulkCategory;
  QString m_actionError;
  QString m_editingRule;
  QString m_editCategory;
  QString m_editError;
};

}  // namespace kelvra
