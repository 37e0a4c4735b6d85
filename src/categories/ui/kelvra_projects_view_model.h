#pragma once

#include <QtQml/qqmlregistration.h>

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

#include "categories/ui/category_mapping_writer.h"
#include "categories/ui/category_screen_figures.h"
#include "categories/ui/project_tree_model.h"
#include "ui/screen/dashboard_view_model.h"
#include "ui/screen/screen_load_runner.h"

namespace kelvra {

// What one projects load brings, grouped on the worker: the period's top 100
// apps, every mapping, the category groups and the panel's figures.
struct ProjectsContent {
  std::vector<AppUsageSummary> topApps;
  std::vector<AppCategoryMapping> mappings;
  std::vector<CategoryGroup> groups;  // largest first
  double totalSeconds = 0;            // all loaded apps: the base of every category share
  QStringList suggestions;            // the popover's chips
  QStringList appNames;               // topApps' names, for the icon prefetch
  categories::ProjectStats stats;
  QList<kit::ChartBar> distribution;
};
ProjectsContent makeProjectsContent(std::vector<AppUsageSummary> topApps,
                                    std::vector<AppCategoryMapping> mappings);

// The projects screen: the period's apps as a tree of categories with their
// shares, a search over category and stored app names, expand and collapse,
// and a popover that assigns an app to a category or removes its mapping.
// Search, expansion and the panel work on the loaded content and never
// query. A write that fails keeps the popover open with the error; every
// write is followed by a reload.
class KelvraProjectsViewModel : public kelvra::DashboardViewModel {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(bool isLoading READ isLoading NOTIFY loadingChanged)
  Q_PROPERTY(bool showsProgress READ showsProgress NOTIFY loadingChanged)
  Q_PROPERTY(bool isReloading READ isReloading NOTIFY loadingChanged)

  Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
  Q_PROPERTY(kelvra::ProjectTreeModel* tree READ tree CONSTANT)
  // "Collapse All" when as many names are expanded as there are groups.
  Q_PROPERTY(QString expandAllTitle READ expandAllTitle NOTIFY expansionChanged)

  // The assignment popover of the app `editingApp` (empty: none open).
  Q_PROPERTY(QString editingApp READ editingApp NOTIFY editingChanged)
  Q_PROPERTY(QString editCategory READ editCategory WRITE setEditCategory NOTIFY editCategoryChanged)
  Q_PROPERTY(bool canSave READ canSave NOTIFY editCategoryChanged)
  Q_PROPERTY(QString editError READ editError NOTIFY editingChanged)
  Q_PROPERTY(QStringList suggestions READ suggestions NOTIFY contentChanged)

  // The panel: the ring of the first eight groups and the stats.
  Q_PROPERTY(bool hasGroups READ hasGroups NOTIFY contentChanged)
  Q_PROPERTY(QList<kelvra::kit::ChartBar> distribution READ distribution NOTIFY contentChanged)
  // Every category of the tree in its order: the rows take the colours the
  // ring gives its slices (the ring shows the first of them).
  Q_PROPERTY(QString categoriesText READ categoriesText NOTIFY contentChanged)
  Q_PROPERTY(QString totalAppsText READ totalAppsText NOTIFY contentChanged)
  Q_PROPERTY(QString totalTimeText READ totalTimeText NOTIFY contentChanged)
  Q_PROPERTY(QString topProject READ topProject NOTIFY contentChanged)

 public:
  explicit KelvraProjectsViewModel(QObject* parent = nullptr);
  ~KelvraProjectsViewModel() override;

  bool isLoading() const;
  bool showsProgress() const { return isLoading() && !m_hasLoadedOnce; }
  bool isReloading() const { return isLoading() && m_hasLoadedOnce; }

  QString searchText() const { return m_searchText; }
  void setSearchText(const QString& text);
  ProjectTreeModel* tree() { return &m_tree; }
  QString expandAllTitle() const;
  bool isExpanded(const QString& category) const { return m_expanded.contains(category); }

  QString editingApp() const { return m_editingApp; }
  QString editCategory() const { return m_editCategory; }
  void setEditCategory(const QString& category);
  bool canSave() const { return !categories::isBlankCategory(m_editCategory); }
  QString editError() const { return m_editError; }
  QStringList suggestions() const { return m_content.suggestions; }

  bool hasGroups() const { return !m_content.groups.empty(); }
  QList<kit::ChartBar> distribution() const { return m_content.distribution; }
  QString categoriesText() const { return m_content.stats.categoriesText; }
  QString totalAppsText() const { return m_content.stats.totalAppsText; }
  QString totalTimeText() const { return m_content.stats.totalTimeText; }
  QString topProject() const { return m_content.stats.topProject; }
  const ProjectsContent& content() const { return m_content; }

  // Opens every group, or closes them all when as many are open as exist.
  Q_INVOKABLE void toggleExpandAll();
  Q_INVOKABLE void toggleCategory(const QString& category);

  // The popover: open it for an app (its category, or nothing, prefilled),
  // close it without writing, save the typed category, remove the mapping.
  Q_INVOKABLE void beginEditing(const QString& appName);
  Q_INVOKABLE void endEditing();
  Q_INVOKABLE void saveMapping();
  Q_INVOKABLE void removeMapping();

 Q_SIGNALS:
  void loadingChanged();
  void contentChanged();
  void searchTextChanged();
  void expansionChanged();
  void editingChanged();
  void editCategoryChanged();

 protected:
  void load() override;

 private:
  void apply(LoadResult<ProjectsContent>& result);
  void rebuildTree();
  CategoryMappingWriter* writer();
  void writeFinished(const QString& appName, const QString& verb,
                     const std::vector<CategoryMappingFailure>& failures);

  ScreenLoadRunner* m_load = nullptr;
  CategoryMappingWriter* m_writer = nullptr;
  bool m_hasLoadedOnce = false;
  ProjectsContent m_content;
  ProjectTreeModel m_tree;
  QString m_searchText;
  QSet<QString> m_expanded;
  QString m_editingApp;
  QString m_editCategory;
  QString m_editError;
};

}  // namespace kelvra
