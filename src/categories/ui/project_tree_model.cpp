#include "categories/ui/project_tree_model.h"

#include <algorithm>

namespace kelvra {

void ProjectTreeModel::setRows(QList<ProjectTreeRow> rows) {
  const int categories =
      static_cast<int>(std::count_if(rows.begin(), rows.end(), [](const ProjectTreeRow& row) { return row.isCategory; }));
  replaceRows(m_rows, std::move(rows), [](const ProjectTreeRow& row) -> QString {
    if (row.isCategory) return QStringLiteral("c:") + row.category;
    return QStringLiteral("a:") + row.category + QLatin1Char('\n') + row.appName;
  });
  if (categories != m_categoryRowCount) {
    m_categoryRowCount = categories;
    Q_EMIT categoryRowCountChanged();
  }
}

QVariant ProjectTreeModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size()) return {};
  const ProjectTreeRow& row = m_rows[index.row()];
  switch (role) {
    case IsCategoryRole:
      return row.isCategory;
    case CategoryRole:
      return row.category;
    case AppNameRole:
      return row.appName;
    case CountTextRole:
      return row.countText;
    case DurationTextRole:
      return row.durationText;
    case ShareTextRole:
      return row.shareText;
    case ShareRole:
      return row.share;
    case IsExpandedRole:
      return row.isExpanded;
    case EndsSectionRole:
      return row.endsSection;
    default:
      return {};
  }
}

QHash<int, QByteArray> ProjectTreeModel::roleNames() const {
  return {
      {IsCategoryRole, "isCategory"},     {CategoryRole, "category"},
      {AppNameRole, "appName"},           {CountTextRole, "countText"},
      {DurationTextRole, "durationText"}, {ShareTextRole, "shareText"},
      {ShareRole, "share"},               {IsExpandedRole, "isExpanded"},
      {EndsSectionRole, "endsSection"},
  };
}

}  // namespace kelvra
