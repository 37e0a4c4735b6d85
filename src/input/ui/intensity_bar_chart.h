#pragma once

#include <QtQml/qqmlregistration.h>

#include <QColor>
#include <QFont>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QVariant>
#include <memory>
#include <vector>

#include "store/models.h"
#include "ui/kit/charts/chart_element_model.h"

class QPainter;

namespace kelvra {

// Keystroke counts per time bucket, as the typing intensity chart draws
// them: one bar per bucket that holds keystrokes, placed on its time.
struct IntensitySeries {
  std::vector<double> starts;  // bucket starts, seconds since 1970, oldest first
  std::vector<int> counts;
  double bucketSeconds = 60;
  // The time one bar stands in for: its bucket, or the spacing of the data
  // when that is wider, so sparse series still read as bars.
  double slotSeconds = 60;
  double domainStart = 0;
  double domainEnd = 1;
  int maxCount = 0;

  // The range of the filter, widened to hold every bar.
  static IntensitySeries make(const std::vector<IntensityPoint>& points, Date rangeStart,
                              Date rangeEnd, bool hourly);
  // Where bar `index` lands in a plot of the given rectangle, for a value
  // axis that ends at `scaleMax`.
  QRectF barRect(std::size_t index, const QRectF& plot, double scaleMax) const;
};

// The bars of the typing intensity chart, painted in one pass (a day of
// minutes is up to 1,440 of them), with the value axis's ticks for the kit's
// ChartValueAxis and the plot rectangle for the date axis under it.
class IntensityBarChart : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariant series READ series WRITE setSeries NOTIFY seriesChanged)
  Q_PROPERTY(QColor color MEMBER m_color WRITE setColor NOTIFY colorChanged)
  Q_PROPERTY(QFont axisFont MEMBER m_axisFont WRITE setAxisFont NOTIFY layoutInputsChanged)
  // Room kept under the plot for the date labels.
  Q_PROPERTY(
      double bottomReserve MEMBER m_bottomReserve WRITE setBottomReserve NOTIFY layoutInputsChanged)
  Q_PROPERTY(kelvra::kit::ChartElementModel* ticks READ ticks CONSTANT)
  Q_PROPERTY(QRectF plotRect READ plotRect NOTIFY plotRectChanged)

 public:
  explicit IntensityBarChart(QQuickItem* parent = nullptr);

  QVariant series() const { return QVariant::fromValue(m_series); }
  void setSeries(const QVariant& series);
  void setColor(const QColor& color);
  void setAxisFont(const QFont& font);
  void setBottomReserve(double reserve);
  kit::ChartElementModel* ticks() { return &m_ticks; }
  QRectF plotRect() const { return m_plot; }
  double scaleMax() const { return m_scaleMax; }

  void paint(QPainter* painter) override;
  static void paintBars(QPainter& painter, const IntensitySeries& series, const QRectF& plot,
                        double scaleMax, const QColor& color);

 Q_SIGNALS:
  void seriesChanged();
  void colorChanged();
  void layoutInputsChanged();
  void plotRectChanged();

 protected:
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

 private:
  void relayout();

  std::shared_ptr<const IntensitySeries> m_series;
  QColor m_color;
  QFont m_axisFont;
  double m_bottomReserve = 0;
  kit::ChartElementModel m_ticks;
  QRectF m_plot;
  double m_scaleMax = 1;
};

}  // namespace kelvra

Q_DECLARE_METATYPE(std::shared_ptr<const kelvra::IntensitySeries>)
