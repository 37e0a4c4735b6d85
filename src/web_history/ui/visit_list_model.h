#pragma once

#include <QtQml/qqmlregistration.h>

#include <vector>

#include "web_history/ui/keyed_list_model.h"
#include "web_history/ui/web_history_presentation.h"

namespace kelvra::web_history {

// The timeline's rows: one per visit, newest first, each with its texts,
// the day heading above it (when it starts a day) and the rule below it.
class VisitListModel : public KeyedListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The web-history view model owns its lists.")
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  enum Role {
    IdRole = Qt::UserRole + 1,
    TimeRole,
    TitleRole,
    UrlRole,
    DomainRole,
    BrowserSymbolRole,
    DayHeadingRole,
    ShowsRuleRole,
  };

  explicit VisitListModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  int count() const { return int(m_rows.size()); }
  const std::vector<VisitRow>& rows() const { return m_rows; }
  void setRows(std::vector<VisitRow> rows);

 Q_SIGNALS:
  void countChanged();

 private:
  std::vector<VisitRow> m_rows;
};

}  // namespace kelvra::web_history
