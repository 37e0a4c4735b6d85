#include "web_history/ui/visit_list_model.h"

namespace kelvra::web_history {

VisitListModel::VisitListModel(QObject* parent) : KeyedListModel(parent) {}

int VisitListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant VisitListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || std::size_t(index.row()) >= m_rows.size()) return {};
  const VisitRow& row = m_rows[std::size_t(index.row())];
  switch (role) {
    case IdRole:
      return row.id;
    case TimeRole:
      return row.time;
    case TitleRole:
      return row.title;
    case UrlRole:
      return row.url;
    case DomainRole:
      return row.domain;
    case BrowserSymbolRole:
      return row.browserSymbol;
    case DayHeadingRole:
      return row.dayHeading;
    case ShowsRuleRole:
      return row.showsRule;
    default:
      return {};
  }
}

QHash<int, QByteArray> VisitListModel::roleNames() const {
  return {{IdRole, "visitId"},
          {TimeRole, "time"},
          {TitleRole, "title"},
          {UrlRole, "url"},
          {DomainRole, "domain"},
          {BrowserSymbolRole, "browserSymbol"},
          {DayHeadingRole, "dayHeading"},
          {ShowsRuleRole, "showsRule"}};
}

void VisitListModel::setRows(std::vector<VisitRow> rows) {
  const int before = count();
  replaceRows(m_rows, std::move(rows),
              [](const VisitRow& row) -> const QString& { return row.id; });
  if (count() != before) Q_EMIT countChanged();
}

}  // namespace kelvra::web_history
