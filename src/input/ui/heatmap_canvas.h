#pragma once

#include <QtQml/qqmlregistration.h>

#include <QColor>
#include <QMetaType>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

#include "store/models.h"

class QPainter;

namespace kelvra {

// What the canvas draws for one display: its bins and clicks and, when a
// current monitor matches, the monitor's frame in root pixels.
struct HeatmapScene {
  std::vector<CursorHeatmapBin> bins;
  std::vector<ClickLocation> clicks;
  std::optional<QRectF> screenFrame;
};

// Where everything of a scene lands on a canvas of a given size. Bins are
// placed from their own 32-pixel cell, so squares line up with the clicks
// inside them on any display origin; both are clipped to the display.
struct HeatmapGeometry {
  static constexpr double kBinSize = 32;

  QRectF frame;    // F: the display in root pixels
  QRectF display;  // the display fitted into the canvas, centred
  double kx = 0;
  double ky = 0;

  struct Cell {
    QRectF rect;
    double opacity = 0;
  };

  // The bins' extent, (0, 0, 1920, 1080) without bins.
  static QRectF boundingFrame(const std::vector<CursorHeatmapBin>& bins);
  // None when the frame has no area or the canvas no size: nothing is drawn.
  static std::optional<HeatmapGeometry> fit(const HeatmapScene& scene, QSizeF canvas);

  // Opacity 0.15 + 0.85 * sqrt(samples / max).
  std::vector<Cell> cells(const std::vector<CursorHeatmapBin>& bins) const;
  // Centres of the clicks inside the frame (edges included), in order.
  std::vector<QPointF> clickCentres(const std::vector<ClickLocation>& clicks) const;
};

// The cursor heat map of one display, painted in one pass: the display's
// outline, a translucent accent square per bin and a danger dot per click.
class HeatmapCanvas : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  // A HeatmapScene, handed over by the card's model.
  Q_PROPERTY(QVariant scene READ scene WRITE setScene NOTIFY sceneChanged)
  Q_PROPERTY(QColor accentColor MEMBER m_accent WRITE setAccentColor NOTIFY colorsChanged)
  Q_PROPERTY(QColor dangerColor MEMBER m_danger WRITE setDangerColor NOTIFY colorsChanged)

 public:
  struct Colors {
    QColor accent;
    QColor danger;
  };

  explicit HeatmapCanvas(QQuickItem* parent = nullptr);

  QVariant scene() const { return QVariant::fromValue(m_scene); }
  void setScene(const QVariant& scene);
  void setAccentColor(const QColor& color);
  void setDangerColor(const QColor& color);

  void paint(QPainter* painter) override;
  static void paintScene(QPainter& painter, QSizeF size, const HeatmapScene& scene,
                         const Colors& colors);

 Q_SIGNALS:
  void sceneChanged();
  void colorsChanged();

 private:
  std::shared_ptr<const HeatmapScene> m_scene;
  QColor m_accent;
  QColor m_danger;
};

}  // namespace kelvra

Q_DECLARE_METATYPE(std::shared_ptr<const kelvra::HeatmapScene>)
