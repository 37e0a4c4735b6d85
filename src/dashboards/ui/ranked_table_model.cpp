#include "dashboards/ui/ranked_table_model.h"

namespace kelvra {

void RankedTableModel::setRows(QList<RankedTableRowData> rows) {
  if (rows.size() != m_rows.size()) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    Q_EMIT countChanged();
    return;
  }
  for (qsizetype i = 0; i < rows.size(); ++i) {
    if (rows[i] == m_rows[i]) continue;
    m_rows[i] = std::move(rows[i]);
    Q_EMIT dataChanged(index(static_cast<int>(i)), index(static_cast<int>(i)));
  }
}

int RankedTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant RankedTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= m_rows.size()) return {};
  const RankedTableRowData& row = m_rows[index.row()];
  switch (role) {
    case RankRole:
      return row.rank;
    case NameRole:
      return row.name;
    case DateTextRole:
      return row.dateText;
    case TimeTextRole:
      return row.timeText;
    case SessionsTextRole:
      return row.sessionsText;
    case ShareTextRole:
      return row.shareText;
    case ShareFractionRole:
      return row.shareFraction;
    case IsLastRole:
      return index.row() == m_rows.size() - 1;
    default:
      return {};
  }
}

QHash<int, QByteArray> RankedTableModel::roleNames() const {
  return {{RankRole, "rank"},
          {NameRole, "name"},
          {DateTextRole, "dateText"},
          {TimeTextRole, "timeText"},
          {SessionsTextRole, "sessionsText"},
          {ShareTextRole, "shareText"},
          {ShareFractionRole, "shareFraction"},
          {IsLastRole, "isLast"}};
}

}  // namespace kelvra
