#include "export/ui/export_option_list_model.h"

namespace kelvra {

ExportOptionListModel::ExportOptionListModel(QObject* parent) : QAbstractListModel(parent) {}

void ExportOptionListModel::setRows(std::vector<Row> rows) {
  const bool sameKeys = rows.size() == m_rows.size() &&
                        std::equal(rows.begin(), rows.end(), m_rows.begin(),
                                   [](const Row& a, const Row& b) { return a.key == b.key; });
  if (!sameKeys) {
    const bool countChanges = rows.size() != m_rows.size();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    if (countChanges) Q_EMIT countChanged();
    return;
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i] == m_rows[i]) continue;
    m_rows[i] = std::move(rows[i]);
    const QModelIndex at = index(static_cast<int>(i));
    Q_EMIT dataChanged(at, at);
  }
}

QString ExportOptionListModel::keyAt(int row) const {
  return row >= 0 && row < rowCount() ? m_rows[static_cast<std::size_t>(row)].key : QString();
}

int ExportOptionListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant ExportOptionListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const Row& row = m_rows[static_cast<std::size_t>(index.row())];
  switch (role) {
    case KeyRole:
      return row.key;
    case TitleRole:
      return row.title;
    case SubtitleRole:
      return row.subtitle;
    case SymbolRole:
      return row.symbol;
    case GroupRole:
      return row.group;
    case SelectedRole:
      return row.selected;
    case FlagRole:
      return row.flag;
    default:
      return {};
  }
}

QHash<int, QByteArray> ExportOptionListModel::roleNames() const {
  return {{KeyRole, "key"},       {TitleRole, "title"}, {SubtitleRole, "subtitle"},
          {SymbolRole, "symbol"}, {GroupRole, "group"}, {SelectedRole, "selected"},
          {FlagRole, "flag"}};
}

}  // namespace kelvra
