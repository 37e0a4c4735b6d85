#pragma once

#include <QtQml/qqmlregistration.h>

#include <QList>
#include <QString>

#include "categories/ui/keyed_rows_model.h"

namespace kelvra {

// One row of the projects tree: a category's header, or one of its apps
// while the category is open. Texts are made when the tree is built.
struct ProjectTreeRow {
  bool isCategory = true;
  QString category;      // stored category name, "Uncategorized" for apps without one
  QString appName;       // app rows: the stored app name
  QString countText;     // category rows: "(3)"
  QString durationText;  // "1h 5m"
  QString shareText;     // "75%": of all loaded time, or of the category for an app
  double share = 0;      // 0...1
  bool isExpanded = false;
  bool endsSection = false;  // the section's rule is drawn under this row
  friend bool operator==(const ProjectTreeRow&, const ProjectTreeRow&) = default;
};

// The rows of the projects list: headers and the apps of open categories, in
// one list so the view creates only the rows it shows. Opening a category
// inserts its app rows and closing removes them (views animate both).
class ProjectTreeModel : public kelvra::categories::KeyedRowsModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The projects view model owns its tree.")
  // Header rows among the rows: with the fixed row heights, the list's height.
  Q_PROPERTY(int categoryRowCount READ categoryRowCount NOTIFY categoryRowCountChanged)

 public:
  enum Role {
    IsCategoryRole = Qt::UserRole + 1,
    CategoryRole,
    AppNameRole,
    CountTextRole,
    DurationTextRole,
    ShareTextRole,
    ShareRole,
    IsExpandedRole,
    EndsSectionRole,
  };

  using KeyedRowsModel::KeyedRowsModel;

  const QList<ProjectTreeRow>& rows() const { return m_rows; }
  int categoryRowCount() const { return m_categoryRowCount; }
  void setRows(QList<ProjectTreeRow> rows);

  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 Q_SIGNALS:
  void categoryRowCountChanged();

 private:
  QList<ProjectTreeRow> m_rows;
  int m_categoryRowCount = 0;
};

}  // namespace kelvra
