#include "blocking/ui/block_list_model.h"

#include <algorithm>
#include <unordered_set>

namespace kelvra {

int BlockListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_lines.size());
}

QString BlockListModel::kindName(BlockListLine::Kind kind) {
  switch (kind) {
    case BlockListLine::Kind::single:
      return QStringLiteral("single");
    case BlockListLine::Kind::parent:
      return QStringLiteral("parent");
    case BlockListLine::Kind::summary:
      return QStringLiteral("summary");
    case BlockListLine::Kind::nested:
      return QStringLiteral("nested");
  }
  return QStringLiteral("single");
}

QVariant BlockListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
  const auto& line = m_lines[static_cast<std::size_t>(index.row())];
  switch (role) {
    case KindRole:
      return kindName(line.kind);
    case KeyRole:
      return line.key;
    case RuleIdRole:
      return line.ruleId;
    case GroupIdRole:
      return line.groupId;
    case TitleRole:
      return line.title;
    case TextRole:
      return line.text;
    case LimitRole:
      return line.limit;
    case BadgeRole:
      return line.badge;
    case BadgeTextRole:
      return line.badgeText;
    case IsWebsiteRole:
      return line.isWebsite;
    case HostRole:
      return line.host;
    case IsOnRole:
      return line.isOn;
    case NestedCountRole:
      return line.nestedCount;
    case IsExpandedRole:
      return line.isExpanded;
    case IsFirstNestedRole:
      return line.isFirstNested;
    case IsLastNestedRole:
      return line.isLastNested;
    case TopGapRole:
      return line.topGap;
    default:
      return {};
  }
}

QHash<int, QByteArray> BlockListModel::roleNames() const {
  return {
      {KindRole, "kind"},
      {KeyRole, "key"},
      {RuleIdRole, "ruleId"},
      {GroupIdRole, "groupId"},
      {TitleRole, "title"},
      {TextRole, "text"},
      {LimitRole, "limit"},
      {BadgeRole, "badge"},
      {BadgeTextRole, "badgeText"},
      {IsWebsiteRole, "isWebsite"},
      {HostRole, "host"},
      {IsOnRole, "isOn"},
      {NestedCountRole, "nestedCount"},
      {IsExpandedRole, "isExpanded"},
      {IsFirstNestedRole, "isFirstNested"},
      {IsLastNestedRole, "isLastNested"},
      {TopGapRole, "topGap"},
  };
}

void BlockListModel::setLines(std::vector<BlockListLine> lines) {
  std::unordered_set<QString> wanted;
  for (const auto& line : lines) wanted.insert(line.key);
  for (int row = rowCount() - 1; row >= 0; --row) {
    if (wanted.count(m_lines[static_cast<std::size_t>(row)].key)) continue;
    beginRemoveRows(QModelIndex(), row, row);
    m_lines.erase(m_lines.begin() + row);
    endRemoveRows();
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int row = static_cast<int>(i);
    if (i < m_lines.size() && m_lines[i].key == lines[i].key) {
      if (!(m_lines[i] == lines[i])) {
        m_lines[i] = std::move(lines[i]);
        Q_EMIT dataChanged(index(row), index(row));
      }
      continue;
    }
    const auto found =
        std::find_if(m_lines.begin() + static_cast<std::ptrdiff_t>(i), m_lines.end(),
                     [&](const BlockListLine& line) { return line.key == lines[i].key; });
    if (found != m_lines.end()) {
      const int from = static_cast<int>(found - m_lines.begin());
      beginMoveRows(QModelIndex(), from, from, QModelIndex(), row);
      auto moved = std::move(*found);
      m_lines.erase(found);
      m_lines.insert(m_lines.begin() + row, std::move(moved));
      endMoveRows();
      if (!(m_lines[i] == lines[i])) {
        m_lines[i] = std::move(lines[i]);
        Q_EMIT dataChanged(index(row), index(row));
      }
      continue;
    }
    beginInsertRows(QModelIndex(), row, row);
    m_lines.insert(m_lines.begin() + row, std::move(lines[i]));
    endInsertRows();
  }
}

}  // namespace kelvra
