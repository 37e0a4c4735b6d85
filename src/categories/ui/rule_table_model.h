#pragma once

#include <QtQml/qqmlregistration.h>

#include <QList>
#include <QString>

#include "categories/ui/keyed_rows_model.h"

namespace kelvra {

// One row of the rules table: an app with time in the range, its category
// (empty while unmapped), its time and whether it is ticked.
struct RuleTableRow {
  QString appName;  // stored name; the view shows the display form
  QString category;
  QString durationText;
  bool isSelected = false;
  friend bool operator==(const RuleTableRow&, const RuleTableRow&) = default;
};

// The rows of the rules table, one per shown app, keyed by the stored name:
// ticking an app or a reload that changes a category updates that row only.
class RuleTableModel : public kelvra::categories::KeyedRowsModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The rules view model owns its table.")

 public:
  enum Role {
    AppNameRole = Qt::UserRole + 1,
    CategoryRole,
    IsMappedRole,
    DurationTextRole,
    IsSelectedRole,
  };

  using KeyedRowsModel::KeyedRowsModel;

  const QList<RuleTableRow>& rows() const { return m_rows; }
  void setRows(QList<RuleTableRow> rows);

  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 private:
  QList<RuleTableRow> m_rows;
};

}  // namespace kelvra
