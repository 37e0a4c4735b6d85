#pragma once

#include <QtQml/qqmlregistration.h>

#include <QColor>
#include <QPointer>
#include <QQuickPaintedItem>
#include <functional>
#include <vector>

#include "ui/kit/charts/chart_element_model.h"
#include "ui/kit/theme/theme.h"

class QPainter;

namespace kelvra::kit {

// How BarChartCanvas fills its bars.
struct BarPaintStyle {
  QColor color;                // for bars without a colour of their own
  bool gradientFill = false;   // fade to 55 % towards the base
  double radius = 4;           // capped at half the bar's narrow side
  double dimmedOpacity = 0.28; // bars that are not lit
};

// A bar chart's bars painted in one pass: one item however many bars
// (a year by day is 365), where a delegate per bar would take a visible
// moment to create. It draws what a BarChartLayout computed — rectangles,
// colours, opacity and hover dimming — and repaints when those change;
// axes, labels, hover and the tooltip stay with the chart around it.
class BarChartCanvas : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(kelvra::kit::ChartElementModel* bars READ bars WRITE setBars NOTIFY barsChanged)
  // For bars that carry an app name: the app's colour in this palette.
  Q_PROPERTY(kelvra::kit::Theme* theme READ theme WRITE setTheme NOTIFY themeChanged)
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY styleChanged)
  Q_PROPERTY(bool gradientFill READ gradientFill WRITE setGradientFill NOTIFY styleChanged)
  Q_PROPERTY(double barRadius READ barRadius WRITE setBarRadius NOTIFY styleChanged)
  Q_PROPERTY(double dimmedOpacity READ dimmedOpacity WRITE setDimmedOpacity NOTIFY styleChanged)

 public:
  explicit BarChartCanvas(QQuickItem* parent = nullptr);

  ChartElementModel* bars() const { return m_bars; }
  void setBars(ChartElementModel* bars);
  Theme* theme() const { return m_theme; }
  void setTheme(Theme* theme);
  QColor color() const { return m_style.color; }
  void setColor(const QColor& color);
  bool gradientFill() const { return m_style.gradientFill; }
  void setGradientFill(bool on);
  double barRadius() const { return m_style.radius; }
  void setBarRadius(double radius);
  double dimmedOpacity() const { return m_style.dimmedOpacity; }
  void setDimmedOpacity(double opacity);

  void paint(QPainter* painter) override;

  // The drawing itself, for tests and benchmarks that paint into an image.
  static void paintBars(QPainter& painter, const std::vector<ChartElement>& bars,
                        const BarPaintStyle& style,
                        const std::function<QColor(const QString&)>& appColor);

 Q_SIGNALS:
  void barsChanged();
  void themeChanged();
  void styleChanged();

 private:
  void restyle();

  QPointer<ChartElementModel> m_bars;
  QPointer<Theme> m_theme;
  QMetaObject::Connection m_paletteConnection;
  BarPaintStyle m_style;
};

}  // namespace kelvra::kit
