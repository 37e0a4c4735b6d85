#pragma once

#include <QtQml/qqmlregistration.h>

#include <QAbstractListModel>
#include <QString>
#include <vector>

namespace kelvra {

// One line of the block list as drawn: a rule row, a website group's header
// (its parent rule, or a summary when it has none) or a nested rule of an
// expanded group. Everything a delegate shows is decided here.
struct BlockListLine {
  enum class Kind { single, parent, summary, nested };

  Kind kind = Kind::single;
  QString key;      // stable across rebuilds: "rule-…", "website-…", "nested-…"
  QString ruleId;   // empty for a summary
  QString groupId;  // parent, summary and nested lines
  QString title;
  QString text;       // a rule's status, a summary's caption
  QString limit;      // what a rule that is on does not reach; empty: nothing to say
  QString badge;      // "blocked", "viewable", "mixed", "notEnforced", "waiting", "limited"
  QString badgeText;  // "BLOCKED", …
  bool isWebsite = false;
  QString host;  // the favicon's host
  bool isOn = false;
  int nestedCount = 0;
  bool isExpanded = true;
  bool isFirstNested = false;
  bool isLastNested = false;
  int topGap = 0;  // space above the line, part of its height

  friend bool operator==(const BlockListLine&, const BlockListLine&) = default;
};

// The block list's lines for the one ListView of the screen. A new set of
// lines is applied as the removals, moves, insertions and changes that turn
// the old one into it, so delegates on screen stay and the view keeps its
// place.
class BlockListModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The blocking screen's model owns its block list.")

 public:
  enum Role {
    KindRole = Qt::UserRole + 1,
    KeyRole,
    RuleIdRole,
    GroupIdRole,
    TitleRole,
    TextRole,
    LimitRole,
    BadgeRole,
    BadgeTextRole,
    IsWebsiteRole,
    HostRole,
    IsOnRole,
    NestedCountRole,
    IsExpandedRole,
    IsFirstNestedRole,
    IsLastNestedRole,
    TopGapRole,
  };

  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  void setLines(std::vector<BlockListLine> lines);
  const std::vector<BlockListLine>& lines() const { return m_lines; }

  static QString kindName(BlockListLine::Kind kind);

 private:
  std::vector<BlockListLine> m_lines;
};

}  // namespace kelvra
