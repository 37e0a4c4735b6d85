#include "ui/kit/charts/chart_rows.h"

#include <gtest/gtest.h>

#include <QJSEngine>
#include <cmath>

namespace kelvra::kit {
namespace {

// Sample rows written in QML arrive as JavaScript objects: what a field left
// out, undefined or not a number becomes.
TEST(ChartRows, BarsFromObjectsKeepDefaultsForMissingFields) {
  QJSEngine engine;
  const QJSValue objects = engine.evaluate(QStringLiteral(
      "[{ value: 3, name: 'Mon', color: '#ff0000', tooltipTitle: 'Monday' },"
      " { value: 'x', position: 7, opacity: undefined, key: null },"
      " { }]"));
  const QList<ChartBar> bars = chartBarsFrom(objects.toVariant().toList());
  ASSERT_EQ(bars.size(), 3);

  EXPECT_EQ(bars[0].value, 3);
  EXPECT_EQ(bars[0].name, QStringLiteral("Mon"));
  EXPECT_EQ(bars[0].color, QColor(Qt::red));
  EXPECT_EQ(bars[0].tooltipTitle, QStringLiteral("Monday"));
  EXPECT_TRUE(std::isnan(bars[0].position)) << "no position: in band order";

  EXPECT_TRUE(std::isnan(bars[1].value)) << "not a number: drawn as nothing";
  EXPECT_EQ(bars[1].position, 7);
  EXPECT_EQ(bars[1].opacity, 1) << "undefined keeps the default, not NaN";
  EXPECT_TRUE(bars[1].key.isEmpty());

  EXPECT_EQ(bars[2], ChartBar{});
  EXPECT_FALSE(bars[2].color.isValid()) << "no colour: the chart's";
}

TEST(ChartRows, PointsAndCellsFromObjects) {
  QJSEngine engine;
  const QList<ChartPoint> points = chartPointsFrom(
      engine.evaluate(QStringLiteral("[{ value: 1.5, x: 86400, label: 'Mar 2' }, { value: 2 }]"))
          .toVariant()
          .toList());
  ASSERT_EQ(points.size(), 2);
  EXPECT_EQ(points[0].x, 86400);
  EXPECT_EQ(points[0].label, QStringLiteral("Mar 2"));
  EXPECT_TRUE(std::isnan(points[1].x)) << "no x: evenly spaced";

  const QList<ChartCell> cells = chartCellsFrom(
      engine.evaluate(QStringLiteral("[{ value: 3900, tooltipTitle: 'Mon 9a: 1h 5m' }]"))
          .toVariant()
          .toList());
  ASSERT_EQ(cells.size(), 1);
  EXPECT_EQ(cells[0].value, 3900);
  EXPECT_EQ(cells[0].tooltipTitle, QStringLiteral("Mon 9a: 1h 5m"));
}

// Handing a chart the same rows again must read as no change (no relayout),
// NaN fields included; any field that differs is a change.
TEST(ChartRows, EqualityTreatsNaNAsEqualAndSeesEveryField) {
  ChartBar a;
  a.value = std::nan("");
  ChartBar b = a;
  EXPECT_EQ(a, b);
  b.tooltipValue = QStringLiteral("8h");
  EXPECT_NE(a, b);
  b = a;
  b.opacity = 0.5;
  EXPECT_NE(a, b);

  ChartPoint p;
  EXPECT_EQ(p, ChartPoint{});
  ChartPoint q;
  q.x = 1;
  EXPECT_NE(p, q);
}

}  // namespace
}  // namespace kelvra::kit
