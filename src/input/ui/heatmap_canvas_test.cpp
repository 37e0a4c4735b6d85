#include "heatmap_canvas.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>

namespace kelvra {
namespace {

constexpr double kTolerance = 0.01;

QImage render(const HeatmapScene& scene, QSize size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  HeatmapCanvas::paintScene(painter, size, scene, {QColor(0, 0, 255), QColor(255, 0, 0)});
  painter.end();
  return image;
}

TEST(HeatmapCanvasTest, TheWorkedExampleLandsWhereTheClicksAre) {
  HeatmapScene scene;
  scene.screenFrame = QRectF(0, 0, 1920, 1080);
  scene.bins = {{0, 3, 2, 25}, {0, 10, 10, 100}};
  scene.clicks = {{960, 540, 0}};
  const auto geometry = HeatmapGeometry::fit(scene, {800, 600});
  ASSERT_TRUE(geometry);
  EXPECT_EQ(geometry->display, QRectF(0, 75, 800, 450));

  const auto cells = geometry->cells(scene.bins);
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_NEAR(cells[0].rect.x(), 40, kTolerance);
  EXPECT_NEAR(cells[0].rect.y(), 101.667, kTolerance);
  EXPECT_NEAR(cells[0].rect.width(), 13.333, kTolerance);
  EXPECT_NEAR(cells[0].opacity, 0.575, 1e-9);
  EXPECT_NEAR(cells[1].opacity, 1.0, 1e-9);
  const auto centres = geometry->clickCentres(scene.clicks);
  ASSERT_EQ(centres.size(), 1u);
  EXPECT_NEAR(centres[0].x(), 400, kTolerance);
  EXPECT_NEAR(centres[0].y(), 300, kTolerance);

  const QImage image = render(scene, {800, 600});
  // Inside the square: blue over the display's dim fill, at 0.575.
  const QColor square = image.pixelColor(46, 108);
  EXPECT_GT(square.blue(), 150);
  EXPECT_LT(square.red(), 120);
  EXPECT_GT(square.red(), 60) << "translucent, not solid";
  // The dot's centre is red; outside the display the canvas stays empty.
  const QColor dot = image.pixelColor(400, 300);
  EXPECT_GT(dot.red(), 200);
  EXPECT_LT(dot.blue(), 160);
  EXPECT_EQ(image.pixelColor(400, 20), QColor(Qt::white));
}

TEST(HeatmapCanvasTest, SquaresLineUpWithClicksOnADisplayOffTheGrid) {
  // A display left of the main one whose edge is not on the 32-pixel grid.
  HeatmapScene scene;
  scene.screenFrame = QRectF(-1000, 0, 1000, 500);
  scene.bins = {{0, -32, 0, 10}, {0, -20, 5, 10}};
  scene.clicks = {{-630, 170, 0}};  // inside bin (-20, 5): x -640...-608, y 160...192
  const auto geometry = HeatmapGeometry::fit(scene, {1000, 500});
  ASSERT_TRUE(geometry);
  const auto cells = geometry->cells(scene.bins);
  ASSERT_EQ(cells.size(), 2u);
  // Bin -32 covers -1024...-992: it starts 24 pixels left of the display.
  EXPECT_NEAR(cells[0].rect.x(), -24, kTolerance);
  const auto centre = geometry->clickCentres(scene.clicks).at(0);
  EXPECT_TRUE(cells[1].rect.contains(centre)) << centre.x() << "," << centre.y();

  // Clipped: nothing is drawn left of the display.
  const QImage image = render(scene, {1000, 500});
  EXPECT_GT(image.pixelColor(2, 5).blue(), 150);
  QImage wide = render(scene, {1200, 500});
  EXPECT_EQ(wide.pixelColor(95, 5), QColor(Qt::white)) << "the display starts at x 100";
}

TEST(HeatmapCanvasTest, EdgesAndEmptyFrames) {
  HeatmapScene scene;
  scene.screenFrame = QRectF(0, 0, 1920, 1080);
  scene.clicks = {{1920, 1080, 0}, {1921, 500, 0}, {-1, 500, 0}, {0, 0, 0}};
  const auto geometry = HeatmapGeometry::fit(scene, {960, 540});
  ASSERT_TRUE(geometry);
  const auto centres = geometry->clickCentres(scene.clicks);
  ASSERT_EQ(centres.size(), 2u) << "the right edge is drawn, one pixel outside is not";
  EXPECT_EQ(centres[0], QPointF(960, 540));

  scene.screenFrame = QRectF(0, 0, 0, 1080);
  EXPECT_FALSE(HeatmapGeometry::fit(scene, {960, 540}));
  const QImage image = render(scene, {200, 100});
  for (int x = 0; x < 200; x += 20) EXPECT_EQ(image.pixelColor(x, 50), QColor(Qt::white));

  // Without a frame the bins' extent is the display.
  EXPECT_EQ(HeatmapGeometry::boundingFrame({{0, 10, 5, 1}, {0, 20, 8, 1}}),
            QRectF(320, 160, 352, 128));
  EXPECT_EQ(HeatmapGeometry::boundingFrame({}), QRectF(0, 0, 1920, 1080));
  // A canvas wider than the display: full height, centred across.
  scene.screenFrame = QRectF(0, 0, 1920, 1080);
  EXPECT_EQ(HeatmapGeometry::fit(scene, {1000, 270})->display, QRectF(260, 0, 480, 270));
}

TEST(HeatmapCanvasTest, OpacityGrowsWithTheSquareRootOfTheShare) {
  HeatmapScene scene;
  scene.bins = {{0, 0, 0, 1}, {0, 1, 0, 10000}};
  const auto cells = HeatmapGeometry::fit(scene, {100, 100})->cells(scene.bins);
  EXPECT_NEAR(cells[0].opacity, 0.1585, 1e-9);
  EXPECT_NEAR(cells[1].opacity, 1.0, 1e-9);
}

}  // namespace
}  // namespace kelvra
