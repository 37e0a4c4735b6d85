#include "web_history/ui/domain_table_model.h"


namespace kelvra::web_history {

std::vector<DomainTableRow> makeDomainTableRows(
    const std::vector<DomainEntry>& domains, const std::set<QString>& expanded,
    const std::set<QString>& loading, const std::map<QString, std::vector<PageRow>>& pages) {
  using Kind = DomainTableRow::Kind;
  std::vector<DomainTableRow> rows;
  rows.reserve(domains.size());
  for (std::size_t i = 0; i < domains.size(); ++i) {
    const DomainEntry& entry = domains[i];
    const QString& domain = entry.domain;
    const auto add = [&](Kind kind, QString key) -> DomainTableRow& {
      DomainTableRow& row = rows.emplace_back();
      row.kind = kind;
      row.key = std::move(key);
      row.domain = domain;
      return row;
    };

    DomainTableRow& main = add(Kind::domain, QStringLiteral("d\n") + domain);
    main.entry = entry;
    main.expanded = expanded.count(domain) > 0;
    if (main.expanded) {
      const auto stored = pages.find(domain);
      if (loading.count(domain) > 0) {
        add(Kind::pagesLoading, QStringLiteral("l\n") + domain);
      } else if (stored == pages.end() || stored->second.empty()) {
        add(Kind::noPages, QStringLiteral("n\n") + domain);
      } else {
        add(Kind::pagesHeader, QStringLiteral("h\n") + domain);
        for (const PageRow& page : stored->second) {
          add(Kind::page, QStringLiteral("p\n") + domain + QLatin1Char('\n') + page.path).page =
              page;
        }
      }
    }
    if (i + 1 < domains.size()) rows.back().showsRule = true;
  }
  return rows;
}

DomainTableModel::DomainTableModel(QObject* parent) : KeyedListModel(parent) {}

int DomainTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(m_rows.size());
}

QString DomainTableModel::kindName(DomainTableRow::Kind kind) {
  switch (kind) {
    case DomainTableRow::Kind::domain:
      return QStringLiteral("domain");
    case DomainTableRow::Kind::pagesLoading:
      return QStringLiteral("pagesLoading");
    case DomainTableRow::Kind::noPages:
      return QStringLiteral("noPages");
    case DomainTableRow::Kind::pagesHeader:
      return QStringLiteral("pagesHeader");
    case DomainTableRow::Kind::page:
      return QStringLiteral("page");
  }
  return {};
}

QVariant DomainTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || std::size_t(index.row()) >= m_rows.size()) return {};
  const DomainTableRow& row = m_rows[std::size_t(index.row())];
  switch (role) {
    case KindRole:
      return kindName(row.kind);
    case DomainRole:
      return row.domain;
    case RankRole:
      return row.entry.rank;
    case VisitsRole:
      return row.entry.visits;
    case ShareRole:
      return row.entry.share;
    case ShareFractionRole:
      return row.entry.shareFraction;
    case LastSeenRole:
      return row.entry.lastSeen;
    case ExpandedRole:
      return row.expanded;
    case PageTitleRole:
      return row.page.title;
    case PagePathRole:
      return row.page.path;
    case PageCountRole:
      return row.page.count;
    case PageTooltipRole:
      return row.page.tooltip;
    case PageUrlRole:
      return row.page.openUrl;
    case ChipsRole:
      return QVariant::fromValue(QList<VisitChip>(row.page.chips.begin(), row.page.chips.end()));
    case MoreTextRole:
      return row.page.moreText;
    case ShowsRuleRole:
      return row.showsRule;
    default:
      return {};
  }
}

QHash<int, QByteArray> DomainTableModel::roleNames() const {
  return {{KindRole, "kind"},           {DomainRole, "domain"},
          {RankRole, "rank"},           {VisitsRole, "visits"},
          {ShareRole, "share"},         {ShareFractionRole, "shareFraction"},
          {LastSeenRole, "lastSeen"},   {ExpandedRole, "expanded"},
          {PageTitleRole, "pageTitle"}, {PagePathRole, "pagePath"},
          {PageCountRole, "pageCount"}, {PageTooltipRole, "pageTooltip"},
          {PageUrlRole, "pageUrl"},     {ChipsRole, "chips"},
          {MoreTextRole, "moreText"},   {ShowsRuleRole, "showsRule"}};
}

void DomainTableModel::setRows(std::vector<DomainTableRow> rows) {
  const int before = count();
  replaceRows(m_rows, std::move(rows),
              [](const DomainTableRow& row) -> const QString& { return row.key; });
  if (count() != before) Q_EMIT countChanged();
}

}  // namespace kelvra::web_history
