#pragma once

#include <QtQml/qqmlregistration.h>

#include <QList>

#include "ui/chart_geometry/heatmap_layout.h"
#include "ui/kit/charts/chart_element_model.h"
#include "ui/kit/charts/chart_layout.h"

namespace kelvra::kit {

// The geometry of HeatmapGrid: square cells, row-major, each carrying its
// intensity (0...1, the `value` role) computed once per change of the data,
// never while the pointer moves.
class HeatmapGridLayout : public kelvra::kit::ChartLayout {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(int rows MEMBER m_rows NOTIFY inputsChanged)
  Q_PROPERTY(int columns MEMBER m_columns NOTIFY inputsChanged)
  Q_PROPERTY(QVariant values READ values WRITE setValues NOTIFY inputsChanged)
  // The value of full intensity; below 0: the largest value.
  Q_PROPERTY(double scaleMax MEMBER m_scaleMax NOTIFY inputsChanged)
  // The scale never goes below this (1 second keeps tiny grids finite).
  Q_PROPERTY(double scaleFloor MEMBER m_scaleFloor NOTIFY inputsChanged)
  Q_PROPERTY(double spacing MEMBER m_spacing NOTIFY inputsChanged)
  Q_PROPERTY(kelvra::kit::ChartElementModel* cells READ cells CONSTANT)
  Q_PROPERTY(double cellSize READ cellSize NOTIFY layoutChanged)
  // The grid's height when only the width limits the cells: a chart's
  // implicit height, which cannot depend on its height.
  Q_PROPERTY(double naturalHeight READ naturalHeight NOTIFY naturalHeightChanged)
  Q_PROPERTY(int hoveredRow READ hoveredRow NOTIFY hoveredIndexChanged)
  Q_PROPERTY(int hoveredColumn READ hoveredColumn NOTIFY hoveredIndexChanged)

 public:
  explicit HeatmapGridLayout(QObject* parent = nullptr);

  QVariant values() const { return QVariant::fromValue(m_values); }
  void setValues(const QVariant& value) {
    if (assignNumbers(m_values, value)) Q_EMIT inputsChanged();
  }

  ChartElementModel* cells() { return &m_cells; }
  double cellSize() const { return m_grid.cellSize; }
  double naturalHeight() const { return m_naturalHeight; }
  int hoveredRow() const {
    return hoveredIndex() >= 0 && m_columns > 0 ? hoveredIndex() / m_columns : -1;
  }
  int hoveredColumn() const {
    return hoveredIndex() >= 0 && m_columns > 0 ? hoveredIndex() % m_columns : -1;
  }

 Q_SIGNALS:
  void naturalHeightChanged();

 protected:
  void layout() override;
  int hitTest(QPointF point) const override;
  QRectF elementRect(int index) const override;

 private:
  int m_rows = 7;
  int m_columns = 24;
  QList<double> m_values;
  double m_scaleMax = -1;
  double m_scaleFloor = 0;
  double m_spacing = 2;
  chart::GridLayout m_grid;
  double m_naturalHeight = 0;
  ChartElementModel m_cells;
};

}  // namespace kelvra::kit
