#include "dashboards/ui/details_timeline_model.h"

#include <algorithm>

namespace kelvra {
namespace {

bool sameSession(const TimelineRow& a, const TimelineRow& b) {
  return a.startSeconds == b.startSeconds && a.appName == b.appName &&
         a.durationSeconds == b.durationSeconds;
}

}  // namespace

void DetailsTimelineModel::replace(QList<TimelineRow> rows) {
  const qsizetype oldCount = m_rows.size();
  qsizetype same = 0;
  while (same < oldCount && same < rows.size() && sameSession(m_rows[same], rows[same])) ++same;
  if (same == oldCount && same == rows.size()) return;

  if (same < oldCount) {
    beginRemoveRows({}, static_cast<int>(same), static_cast<int>(oldCount - 1));
    m_rows.resize(same);
    endRemoveRows();
  }
  if (same < rows.size()) {
    beginInsertRows({}, static_cast<int>(same), static_cast<int>(rows.size() - 1));
    m_rows = std::move(rows);
    endInsertRows();
  }
  // The row that was last, or is last now, draws its track line differently.
  if (same > 0) {
    const QModelIndex before = index(static_cast<int>(same - 1));
    Q_EMIT dataChanged(before, before, {IsLastRole});
  }
  Q_EMIT countChanged();
}

int DetailsTimelineModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant DetailsTimelineModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= m_rows.size()) return {};
  const TimelineRow& row = m_rows[index.row()];
  switch (role) {
    case AppNameRole:
      return row.appName;
    case StartTextRole:
      return row.startText;
    case EndTextRole:
      return row.endText;
    case DurationTextRole:
      return row.durationText;
    case DurationSecondsRole:
      return row.durationSeconds;
    case IsLastRole:
      return index.row() == m_rows.size() - 1;
    default:
      return {};
  }
}

QHash<int, QByteArray> DetailsTimelineModel::roleNames() const {
  return {{AppNameRole, "appName"},
          {StartTextRole, "startText"},
          {EndTextRole, "endText"},
          {DurationTextRole, "durationText"},
          {DurationSecondsRole, "durationSeconds"},
          {IsLastRole, "isLast"}};
}

}  // namespace kelvra
