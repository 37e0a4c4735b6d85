#pragma once

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace kelvra::categories {

// A list model whose rows carry a key. Replacing the rows reports the least
// that changed: when the rows kept from before stay in their order (a
// category opens or closes, a search hides rows, a reload changes times), the
// rows that went are removed, the new ones inserted and the kept ones that
// differ reported changed, so delegates stay and views can animate; only a
// new order resets the model.
class KeyedRowsModel : public QAbstractListModel {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

 public:
  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(m_keys.size());
  }

 Q_SIGNALS:
  void countChanged();

 protected:
  // `keyOf(row)` gives a row's key; keys are unique within a list. `Row` has ==.
  template <typename Row, typename KeyOf>
  void replaceRows(QList<Row>& rows, QList<Row> next, KeyOf keyOf);

 private:
  QList<QString> m_keys;
};

template <typename Row, typename KeyOf>
void KeyedRowsModel::replaceRows(QList<Row>& rows, QList<Row> next, KeyOf keyOf) {
  const int before = static_cast<int>(rows.size());
  QHash<QString, int> nextIndex;
  QList<QString> nextKeys;
  nextKeys.reserve(next.size());
  for (int i = 0; i < next.size(); ++i) {
    nextKeys.append(keyOf(next[i]));
    nextIndex.insert(nextKeys.back(), i);
  }

  // The kept rows must keep their order, else start over.
  int lastKept = -1;
  bool ordered = true;
  for (const QString& key : m_keys) {
    const auto found = nextIndex.constFind(key);
    if (found == nextIndex.constEnd()) continue;
    if (*found < lastKept) {
      ordered = false;
      break;
    }
    lastKept = *found;
  }
  if (!ordered) {
    beginResetModel();
    rows = std::move(next);
    m_keys = std::move(nextKeys);
    endResetModel();
    if (before != rows.size()) Q_EMIT countChanged();
    return;
  }

  // Rows that went, in runs from the end.
  for (int i = static_cast<int>(m_keys.size()) - 1; i >= 0;) {
    if (nextIndex.contains(m_keys[i])) {
      --i;
      continue;
    }
    int first = i;
    while (first > 0 && !nextIndex.contains(m_keys[first - 1])) --first;
    beginRemoveRows({}, first, i);
    rows.remove(first, i - first + 1);
    m_keys.remove(first, i - first + 1);
    endRemoveRows();
    i = first - 1;
  }

  // New rows, in runs; kept rows take their new values.
  const QSet<QString> kept(m_keys.begin(), m_keys.end());
  QList<int> changed;
  for (int i = 0; i < next.size();) {
    if (i < m_keys.size() && m_keys[i] == nextKeys[i]) {
      if (!(rows[i] == next[i])) {
        rows[i] = next[i];
        changed.append(i);
      }
      ++i;
      continue;
    }
    // The kept rows keep their order, so a key that is not the next kept
    // one is new, and so are the keys after it up to a kept one.
    int last = i;
    while (last + 1 < next.size() && !kept.contains(nextKeys[last + 1])) ++last;
    beginInsertRows({}, i, last);
    for (int j = i; j <= last; ++j) {
      rows.insert(j, next[j]);
      m_keys.insert(j, nextKeys[j]);
    }
    endInsertRows();
    i = last + 1;
  }
  for (int row : changed) Q_EMIT dataChanged(index(row), index(row));
  if (before != rows.size()) Q_EMIT countChanged();
}

}  // namespace kelvra::categories
