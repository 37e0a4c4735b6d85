#pragma once

#include <QtQml/qqmlregistration.h>

#include <map>
#include <set>
#include <vector>

#include "web_history/ui/keyed_list_model.h"
#include "web_history/ui/web_history_presentation.h"

namespace kelvra::web_history {

// One row of the top-domains table as the list shows it: a domain, and
// under an expanded domain either its loading row, its "no pages" row, or
// the pages header and one row per page.
struct DomainTableRow {
  enum class Kind { domain, pagesLoading, noPages, pagesHeader, page };

  Kind kind = Kind::domain;
  QString key;
  QString domain;
  DomainEntry entry;      // domain rows
  bool expanded = false;  // domain rows
  PageRow page;           // page rows
  // The rule between domains, drawn under the last row of a domain's group.
  bool showsRule = false;

  bool operator==(const DomainTableRow&) const = default;
};

// The flattened table for the domains as loaded and the expansion state.
// A domain whose pages are loading shows the loading row, even when an
// older list is stored; a stored empty list and a missing one read "no pages".
std::vector<DomainTableRow> makeDomainTableRows(
    const std::vector<DomainEntry>& domains, const std::set<QString>& expanded,
    const std::set<QString>& loading, const std::map<QString, std::vector<PageRow>>& pages);

class DomainTableModel : public KeyedListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The web-history view model owns its lists.")
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  enum Role {
    KindRole = Qt::UserRole + 1,
    DomainRole,
    RankRole,
    VisitsRole,
    ShareRole,
    ShareFractionRole,
    LastSeenRole,
    ExpandedRole,
    PageTitleRole,
    PagePathRole,
    PageCountRole,
    PageTooltipRole,
    PageUrlRole,
    ChipsRole,
    MoreTextRole,
    ShowsRuleRole,
  };

  explicit DomainTableModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  int count() const { return int(m_rows.size()); }
  const std::vector<DomainTableRow>& rows() const { return m_rows; }
  void setRows(std::vector<DomainTableRow> rows);

  // "domain", "pagesLoading", "noPages", "pagesHeader", "page".
  static QString kindName(DomainTableRow::Kind kind);

 Q_SIGNALS:
  void countChanged();

 private:
  std::vector<DomainTableRow> m_rows;
};

}  // namespace kelvra::web_history
