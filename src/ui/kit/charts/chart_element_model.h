#pragma once

#include <QtQml/qqmlregistration.h>

#include <QAbstractListModel>
#include <QColor>
#include <QRectF>
#include <QString>
#include <vector>

namespace kelvra::kit {

// One drawn thing of a chart: a bar, a point, a cell, an arc, a tick or an
// axis label. Each kind uses the fields it needs.
struct ChartElement {
  QRectF rect;
  int sourceIndex = -1;   // the input entry it stands for
  double value = 0;       // tick value, cell intensity, slice fraction
  double startAngle = 0;  // arcs, in the degrees of PathAngleArc (0 at 3 o'clock)
  double sweepAngle = 0;
  QString label;      // tick label, axis text, value annotation
  QString name;       // category name on a bar's axis
  QString colorName;  // an app name whose palette colour fills it
  QColor color;       // an explicit fill; invalid for the chart's colour
  double baseOpacity = 1;
  bool lit = true;  // false while another element is hovered or selected
  bool operator==(const ChartElement&) const = default;
};

// The elements of one kind as a list model for a Repeater. Replacing the list
// reports only the rows that changed and inserts or removes the difference,
// so delegates live on across resizes, reloads and hover changes: no item is
// created while the pointer moves.
class ChartElementModel : public QAbstractListModel {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  enum Role {
    ItemXRole = Qt::UserRole + 1,
    ItemYRole,
    ItemWidthRole,
    ItemHeightRole,
    SourceIndexRole,
    ValueRole,
    StartAngleRole,
    SweepAngleRole,
    LabelRole,
    NameRole,
    ColorNameRole,
    ItemColorRole,
    BaseOpacityRole,
    LitRole,
  };

  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  int count() const { return int(m_elements.size()); }
  const std::vector<ChartElement>& elements() const { return m_elements; }
  void setElements(std::vector<ChartElement> elements);

 Q_SIGNALS:
  void countChanged();

 private:
  std::vector<ChartElement> m_elements;
};

}  // namespace kelvra::kit
