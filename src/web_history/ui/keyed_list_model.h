#pragma once

#include <QAbstractListModel>
#include <algorithm>
#include <cstddef>
#include <vector>

namespace kelvra::web_history {

// A list model whose rows are replaced as a whole but reported to the view
// as the smallest change: rows kept at the start and the end (same key) stay,
// only the middle is removed and inserted, and kept rows whose content
// changed report dataChanged. A reload with the same rows changes nothing on
// screen; expanding one domain inserts its rows without touching the rest.
class KeyedListModel : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;

 protected:
  template <typename Row, typename KeyOf>
  void replaceRows(std::vector<Row>& rows, std::vector<Row> next, KeyOf keyOf) {
    const std::size_t oldCount = rows.size();
    const std::size_t newCount = next.size();
    std::size_t prefix = 0;
    while (prefix < oldCount && prefix < newCount && keyOf(rows[prefix]) == keyOf(next[prefix]))
      ++prefix;
    std::size_t suffix = 0;
    while (suffix < oldCount - prefix && suffix < newCount - prefix &&
           keyOf(rows[oldCount - 1 - suffix]) == keyOf(next[newCount - 1 - suffix]))
      ++suffix;

    // Kept rows whose content changed, as index ranges of the new list.
    std::vector<std::pair<int, int>> changed;
    const auto noteChanges = [&](std::size_t oldBegin, std::size_t newBegin, std::size_t count) {
      for (std::size_t i = 0; i < count; ++i) {
        if (rows[oldBegin + i] == next[newBegin + i]) continue;
        const int row = int(newBegin + i);
        if (!changed.empty() && changed.back().second == row - 1) {
          changed.back().second = row;
        } else {
          changed.emplace_back(row, row);
        }
      }
    };
    noteChanges(0, 0, prefix);
    noteChanges(oldCount - suffix, newCount - suffix, suffix);

    const std::size_t removed = oldCount - prefix - suffix;
    const std::size_t inserted = newCount - prefix - suffix;
    if (removed > 0) {
      beginRemoveRows({}, int(prefix), int(prefix + removed - 1));
      rows.erase(rows.begin() + std::ptrdiff_t(prefix),
                 rows.begin() + std::ptrdiff_t(prefix + removed));
      endRemoveRows();
    }
    if (inserted > 0) {
      beginInsertRows({}, int(prefix), int(prefix + inserted - 1));
      rows.insert(rows.begin() + std::ptrdiff_t(prefix),
                  std::make_move_iterator(next.begin() + std::ptrdiff_t(prefix)),
                  std::make_move_iterator(next.begin() + std::ptrdiff_t(prefix + inserted)));
      endInsertRows();
    }
    // The kept rows take their new content.
    for (std::size_t i = 0; i < prefix; ++i) rows[i] = std::move(next[i]);
    for (std::size_t i = 0; i < suffix; ++i)
      rows[newCount - 1 - i] = std::move(next[newCount - 1 - i]);
    for (const auto& [first, last] : changed) Q_EMIT dataChanged(index(first), index(last));
  }
};

}  // namespace kelvra::web_history
