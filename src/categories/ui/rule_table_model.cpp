#include "categories/ui/rule_table_model.h"

namespace kelvra {

void RuleTableModel::setRows(QList<RuleTableRow> rows) {
  replaceRows(m_rows, std::move(rows), [](const RuleTableRow& row) { return row.appName; });
}

QVariant RuleTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size()) return {};
  const RuleTableRow& row = m_rows[index.row()];
  switch (role) {
    case AppNameRole:
      return row.appName;
    case CategoryRole:
      return row.category;
    case IsMappedRole:
      return !row.category.isEmpty();
    case DurationTextRole:
      return row.durationText;
    case IsSelectedRole:
      return row.isSelected;
    default:
      return {};
  }
}

QHash<int, QByteArray> RuleTableModel::roleNames() const {
  return {
      {AppNameRole, "appName"},           {CategoryRole, "category"},
      {IsMappedRole, "isMapped"},         {DurationTextRole, "durationText"},
      {IsSelectedRole, "isSelected"},
  };
}

}  // namespace kelvra
