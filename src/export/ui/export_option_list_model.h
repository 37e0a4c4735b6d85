#pragma once

#include <QtQml/qqmlregistration.h>

#include <QAbstractListModel>
#include <QString>
#include <vector>

namespace kelvra {

// One list of the export screen (sidebar rows, mode and format cards, section
// tiles, preset cards, the rows of the selection sheets): fixed-height rows a
// view model fills. Replacing the rows with the same keys in the same order
// reports only the rows that changed, so delegates stay; anything else resets.
class ExportOptionListModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The export view model fills its lists.")
  Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

 public:
  struct Row {
    QString key;  // raw value, preset id, app or category name
    QString title;
    QString subtitle;
    QString symbol;
    QString group;
    bool selected = false;
    bool flag = false;  // a row-kind mark: a heading, a saved preset's menu
    bool operator==(const Row&) const = default;
  };
  enum Role {
    KeyRole = Qt::UserRole + 1,
    TitleRole,
    SubtitleRole,
    SymbolRole,
    GroupRole,
    SelectedRole,
    FlagRole
  };

  explicit ExportOptionListModel(QObject* parent = nullptr);

  void setRows(std::vector<Row> rows);
  const std::vector<Row>& rows() const { return m_rows; }
  Q_INVOKABLE QString keyAt(int row) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 Q_SIGNALS:
  void countChanged();

 private:
  std::vector<Row> m_rows;
};

}  // namespace kelvra
