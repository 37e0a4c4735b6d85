#include "ui/kit/charts/bar_chart_canvas.h"

#include <QLinearGradient>
#include <QPainter>
#include <algorithm>

namespace kelvra::kit {

BarChartCanvas::BarChartCanvas(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
}

void BarChartCanvas::setBars(ChartElementModel* bars) {
  if (m_bars == bars) return;
  if (m_bars) disconnect(m_bars, nullptr, this, nullptr);
  m_bars = bars;
  if (m_bars) {
    // Any change of the rows (a reload, a resize, a hover) is a repaint.
    const auto repaint = [this] { update(); };
    connect(m_bars, &QAbstractItemModel::dataChanged, this, repaint);
    connect(m_bars, &QAbstractItemModel::rowsInserted, this, repaint);
    connect(m_bars, &QAbstractItemModel::rowsRemoved, this, repaint);
    connect(m_bars, &QAbstractItemModel::modelReset, this, repaint);
    connect(m_bars, &QAbstractItemModel::layoutChanged, this, repaint);
  }
  update();
  Q_EMIT barsChanged();
}

void BarChartCanvas::setTheme(Theme* theme) {
  if (m_theme == theme) return;
  disconnect(m_paletteConnection);
  m_theme = theme;
  if (m_theme)
    m_paletteConnection = connect(m_theme, &Theme::paletteChanged, this, [this] { update(); });
  update();
  Q_EMIT themeChanged();
}

void BarChartCanvas::restyle() {
  update();
  Q_EMIT styleChanged();
}

void BarChartCanvas::setColor(const QColor& color) {
  if (m_style.color == color) return;
  m_style.color = color;
  restyle();
}

void BarChartCanvas::setGradientFill(bool on) {
  if (m_style.gradientFill == on) return;
  m_style.gradientFill = on;
  restyle();
}

void BarChartCanvas::setBarRadius(double radius) {
  if (m_style.radius == radius) return;
  m_style.radius = radius;
  restyle();
}

void BarChartCanvas::setDimmedOpacity(double opacity) {
  if (m_style.dimmedOpacity == opacity) return;
  m_style.dimmedOpacity = opacity;
  restyle();
}

void BarChartCanvas::paint(QPainter* painter) {
  if (!m_bars) return;
  const Theme* theme = m_theme;
  paintBars(*painter, m_bars->elements(), m_style, [theme](const QString& name) {
    return theme ? theme->appColor(name) : QColor();
  });
}

void BarChartCanvas::paintBars(QPainter& painter, const std::vector<ChartElement>& bars,
                               const BarPaintStyle& style,
                               const std::function<QColor(const QString&)>& appColor) {
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(Qt::NoPen);
  // Bars never overlap and the item starts transparent, so each is written,
  // not blended: translucent blending (dimmed bars, the fade) per bar costs
  // the raster engine a hundredfold.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  for (const ChartElement& bar : bars) {
    if (bar.rect.width() <= 0 || bar.rect.height() <= 0) continue;
    QColor fill = bar.colorName.isEmpty() ? QColor() : appColor(bar.colorName);
    if (!fill.isValid()) fill = bar.color.isValid() && bar.color.alpha() > 0 ? bar.color : style.color;
    const double opacity = bar.baseOpacity * (bar.lit ? 1.0 : style.dimmedOpacity);
    fill.setAlphaF(float(fill.alphaF() * opacity));
    if (style.gradientFill) {
      QLinearGradient fade(bar.rect.topLeft(), bar.rect.bottomLeft());
      QColor base = fill;
      base.setAlphaF(fill.alphaF() * 0.55f);
      fade.setColorAt(0, fill);
      fade.setColorAt(1, base);
      painter.setBrush(fade);
    } else {
      painter.setBrush(fill);
    }
    const double radius =
        std::min({style.radius, bar.rect.width() / 2, bar.rect.height() / 2});
    if (radius > 0.25)
      painter.drawRoundedRect(bar.rect, radius, radius);
    else
      painter.drawRect(bar.rect);
  }
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

}  // namespace kelvra::kit
