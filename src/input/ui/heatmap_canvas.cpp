#include "heatmap_canvas.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace kelvra {

QRectF HeatmapGeometry::boundingFrame(const std::vector<CursorHeatmapBin>& bins) {
  if (bins.empty()) return {0, 0, 1920, 1080};
  int minX = bins.front().binX, maxX = minX, minY = bins.front().binY, maxY = minY;
  for (const auto& bin : bins) {
    minX = std::min(minX, bin.binX);
    maxX = std::max(maxX, bin.binX);
    minY = std::min(minY, bin.binY);
    maxY = std::max(maxY, bin.binY);
  }
  const double x = minX * kBinSize;
  const double y = minY * kBinSize;
  return {x, y, (maxX + 1) * kBinSize - x, (maxY + 1) * kBinSize - y};
}

std::optional<HeatmapGeometry> HeatmapGeometry::fit(const HeatmapScene& scene, QSizeF canvas) {
  HeatmapGeometry g;
  g.frame = scene.screenFrame.value_or(boundingFrame(scene.bins));
  if (g.frame.width() <= 0 || g.frame.height() <= 0 || canvas.width() <= 0 ||
      canvas.height() <= 0) {
    return std::nullopt;
  }
  const double aspect = canvas.width() / canvas.height();
  const double frameAspect = g.frame.width() / g.frame.height();
  double width = canvas.width();
  double height = canvas.height();
  if (aspect > frameAspect) {
    width = canvas.height() * frameAspect;
  } else {
    height = canvas.width() / frameAspect;
  }
  g.display = {(canvas.width() - width) * 0.5, (canvas.height() - height) * 0.5, width, height};
  g.kx = width / g.frame.width();
  g.ky = height / g.frame.height();
  return g;
}

std::vector<HeatmapGeometry::Cell> HeatmapGeometry::cells(
    const std::vector<CursorHeatmapBin>& bins) const {
  int maxSamples = 1;
  if (!bins.empty()) {
    maxSamples = std::max_element(bins.begin(), bins.end(), [](const auto& a, const auto& b) {
                   return a.samples < b.samples;
                 })->samples;
  }
  const double max = std::max(1, maxSamples);
  std::vector<Cell> cells;
  cells.reserve(bins.size());
  for (const auto& bin : bins) {
    const QRectF rect(display.x() + (bin.binX * kBinSize - frame.x()) * kx,
                      display.y() + (bin.binY * kBinSize - frame.y()) * ky, kBinSize * kx,
                      kBinSize * ky);
    if (!rect.intersects(display)) continue;
    cells.push_back({rect, 0.15 + 0.85 * std::sqrt(std::max(0, bin.samples) / max)});
  }
  return cells;
}

std::vector<QPointF> HeatmapGeometry::clickCentres(const std::vector<ClickLocation>& clicks) const {
  std::vector<QPointF> centres;
  centres.reserve(clicks.size());
  for (const auto& click : clicks) {
    const double rx = click.x - frame.x();
    const double ry = click.y - frame.y();
    if (rx < 0 || ry < 0 || rx > frame.width() || ry > frame.height()) continue;
    centres.emplace_back(display.x() + rx * kx, display.y() + ry * ky);
  }
  return centres;
}

namespace {

// A click: the circle inscribed in a 6 x 6 square, filled with the danger
// colour at 0.45 and outlined at 0.85, with room for the outline.
QImage clickDot(const QColor& danger, double devicePixelRatio) {
  constexpr double kSide = 8;
  QImage image(QSize(static_cast<int>(std::ceil(kSide * devicePixelRatio)),
                     static_cast<int>(std::ceil(kSide * devicePixelRatio))),
               QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(devicePixelRatio);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, true);
  QColor fill = danger;
  fill.setAlphaF(0.45f);
  QColor stroke = danger;
  stroke.setAlphaF(0.85f);
  painter.setBrush(fill);
  painter.setPen(QPen(stroke, 0.5));
  painter.drawEllipse(QRectF(1, 1, 6, 6));
  return image;
}

}  // namespace

HeatmapCanvas::HeatmapCanvas(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
}

void HeatmapCanvas::setScene(const QVariant& scene) {
  auto next = scene.value<std::shared_ptr<const HeatmapScene>>();
  if (next == m_scene) return;
  m_scene = std::move(next);
  update();
  Q_EMIT sceneChanged();
}

void HeatmapCanvas::setAccentColor(const QColor& color) {
  if (color == m_accent) return;
  m_accent = color;
  update();
  Q_EMIT colorsChanged();
}

void HeatmapCanvas::setDangerColor(const QColor& color) {
  if (color == m_danger) return;
  m_danger = color;
  update();
  Q_EMIT colorsChanged();
}

void HeatmapCanvas::paint(QPainter* painter) {
  if (!m_scene) return;
  paintScene(*painter, size(), *m_scene, {m_accent, m_danger});
}

void HeatmapCanvas::paintScene(QPainter& painter, QSizeF size, const HeatmapScene& scene,
                               const Colors& colors) {
  const auto geometry = HeatmapGeometry::fit(scene, size);
  if (!geometry) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);

  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.22f));
  painter.drawRect(geometry->display);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.4f), 1));
  painter.drawRect(geometry->display);

  painter.save();
  painter.setClipRect(geometry->display);
  painter.setPen(Qt::NoPen);
  // Neighbouring squares share their edges; antialiased they would leave
  // hairline seams between them.
  painter.setRenderHint(QPainter::Antialiasing, false);
  for (const auto& cell : geometry->cells(scene.bins)) {
    QColor fill = colors.accent;
    fill.setAlphaF(static_cast<float>(cell.opacity));
    painter.fillRect(cell.rect, fill);
  }
  painter.restore();

  // Every dot is the same: draw it once and stamp it, 5,000 antialiased
  // ellipses would take several frames.
  const auto centres = geometry->clickCentres(scene.clicks);
  if (!centres.empty()) {
    const QImage dot =
        clickDot(colors.danger, painter.device() ? painter.device()->devicePixelRatioF() : 1.0);
    const double half = dot.width() / dot.devicePixelRatioF() / 2;
    for (const QPointF& centre : centres)
      painter.drawImage(QPointF(centre.x() - half, centre.y() - half), dot);
  }
  painter.restore();
}

}  // namespace kelvra
