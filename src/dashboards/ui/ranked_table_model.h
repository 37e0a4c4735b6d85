#pragma once

#include <QtQml/qqmlregistration.h>

#include <QAbstractListModel>
#include <QList>
#include <QString>

namespace kelvra {

// One row of a ranked table (the overview's and the review's breakdowns, the
// reports' data table), its texts made when the data was loaded.
struct RankedTableRowData {
  QString rank;      // "01"
  QString name;      // stored app or category name; shown by the view
  QString dateText;  // By Day rows: "Mar 2, 2026"
  QString timeText;
  QString sessionsText;
  QString shareText;         // "12.5%"
  double shareFraction = 0;  // 0...1, the bar under the row
  friend bool operator==(const RankedTableRowData&, const RankedTableRowData&) = default;
};

// The rows of one ranked table. Replacing them resets the model only when
// the count changes; otherwise the rows that differ are reported changed,
// so a reload with the same apps keeps the delegates.
class RankedTableModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("View models own their tables.")
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  enum Role {
    RankRole = Qt::UserRole + 1,
    NameRole,
    DateTextRole,
    TimeTextRole,
    SessionsTextRole,
    ShareTextRole,
    ShareFractionRole,
    IsLastRole,
  };

  using QAbstractListModel::QAbstractListModel;

  int count() const { return static_cast<int>(m_rows.size()); }
  const QList<RankedTableRowData>& rows() const { return m_rows; }
  void setRows(QList<RankedTableRowData> rows);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 Q_SIGNALS:
  void countChanged();

 private:
  QList<RankedTableRowData> m_rows;
};

}  // namespace kelvra
