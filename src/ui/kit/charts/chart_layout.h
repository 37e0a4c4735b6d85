#pragma once

#include <QtQml/qqmlparserstatus.h>
#include <QtQml/qqmlregistration.h>

#include <QColor>
#include <QFont>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVariant>

#include "ui/chart_geometry/rect.h"

namespace kelvra::kit {

// What every chart's geometry object shares: its size, the hovered and the
// selected element. QML hands the pointer over on every move (hoverAt); the
// hovered index, and with it every binding and tooltip, changes only when the
// pointer reaches another element. Inputs are plain properties; the layout is
// recomputed synchronously whenever one changes after the component is
// complete, and the last pointer position is hit-tested again so the hover
// follows new data or a new size.
class ChartLayout : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ANONYMOUS
  Q_PROPERTY(double width MEMBER m_width NOTIFY inputsChanged)
  Q_PROPERTY(double height MEMBER m_height NOTIFY inputsChanged)
  // An element the screen keeps highlighted (-1: none); it wins over the hover
  // for dimming, not for the tooltip.
  Q_PROPERTY(int selectedIndex MEMBER m_selectedIndex NOTIFY selectedIndexChanged)
  Q_PROPERTY(int hoveredIndex READ hoveredIndex NOTIFY hoveredIndexChanged)
  // The hovered element's bounds (a point: an empty rectangle at it).
  Q_PROPERTY(QRectF hoveredRect READ hoveredRect NOTIFY hoveredRectChanged)
  Q_PROPERTY(QRectF plotRect READ plotRect NOTIFY plotRectChanged)

 public:
  explicit ChartLayout(QObject* parent = nullptr);

  int hoveredIndex() const { return m_hoveredIndex; }
  QRectF hoveredRect() const { return m_hoveredRect; }
  QRectF plotRect() const { return m_plotRect; }

  Q_INVOKABLE void hoverAt(double x, double y);
  Q_INVOKABLE void clearHover();
  // The element under a point, -1 for none: what a click hits.
  Q_INVOKABLE int indexAt(double x, double y) const { return hitTest({x, y}); }

  void classBegin() override {}
  void componentComplete() override;

 Q_SIGNALS:
  void inputsChanged();
  // Emitted after every layout. Outputs that views feed back into sizes
  // (plotRect, natural heights) have their own signals, emitted only on a
  // change, so such bindings never loop.
  void layoutChanged();
  void plotRectChanged();
  void selectedIndexChanged();
  void hoveredIndexChanged();
  void hoveredRectChanged();

 protected:
  // Recompute every output from the inputs.
  virtual void layout() = 0;
  virtual int hitTest(QPointF point) const = 0;
  virtual QRectF elementRect(int index) const = 0;
  // The hovered or the selected element changed: refresh what is dimmed.
  virtual void highlightChanged() {}

  // The element that keeps its full opacity while others dim, or -1.
  int highlightedIndex() const { return m_selectedIndex >= 0 ? m_selectedIndex : m_hoveredIndex; }
  double width() const { return m_width; }
  double height() const { return m_height; }
  void setPlotRect(const QRectF& rect);

  static double textWidth(const QFont& font, const QString& text);
  static double lineHeight(const QFont& font);

 private:
  void relayout();
  void updateHover();

  double m_width = 0;
  double m_height = 0;
  int m_selectedIndex = -1;
  int m_hoveredIndex = -1;
  QRectF m_hoveredRect;
  QRectF m_plotRect;
  QPointF m_pointer;
  bool m_hasPointer = false;
  bool m_complete = false;
};

// Numbers from whatever a view hands over: a JavaScript array, a list<real>,
// a QVariantList or a QList<double>; an entry that is not a number reads as
// NaN (drawn as nothing). The layouts take number lists as QVariant because
// Qt 6.4's compiled bindings drop a JavaScript array on its way into a
// QList<double> (or a list<real>) property: the chart would come out empty.
QList<double> toNumberList(const QVariant& value);

// Stores `value` as numbers; true when they differ from what was there.
bool assignNumbers(QList<double>& target, const QVariant& value);

// Colours the same way (colour values or colour names); an entry that is not
// a colour is invalid, which the charts read as "the chart's colour".
QList<QColor> toColorList(const QVariant& value);

inline QRectF toQRectF(const chart::Rect& r) {
  return {r.x, r.y, r.width, r.height};
}
inline chart::Rect toChartRect(const QRectF& r) {
  return {r.x(), r.y(), r.width(), r.height()};
}
inline chart::Point toChartPoint(QPointF p) {
  return {p.x(), p.y()};
}

}  // namespace kelvra::kit
