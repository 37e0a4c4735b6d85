#include "ui/kit/charts/chart_rows.h"

#include <QJSValue>
#include <QVariantMap>
#include <cmath>

namespace kelvra::kit {
namespace {

bool sameNumber(double a, double b) {
  return a == b || (std::isnan(a) && std::isnan(b));
}

QVariantMap fieldsOf(const QVariant& object) {
  if (object.metaType() == QMetaType::fromType<QJSValue>())
    return object.value<QJSValue>().toVariant().toMap();
  return object.toMap();
}

// A field that is missing, undefined or null keeps the default.
bool given(const QVariantMap& fields, const QString& name, QVariantMap::const_iterator& it) {
  it = fields.constFind(name);
  return it != fields.constEnd() && it->isValid() && !it->isNull();
}

void readNumber(const QVariantMap& fields, const QString& name, double& target) {
  QVariantMap::const_iterator it;
  if (!given(fields, name, it)) return;
  bool ok = false;
  const double number = it->toDouble(&ok);
  target = ok ? number : std::nan("");
}

void readText(const QVariantMap& fields, const QString& name, QString& target) {
  QVariantMap::const_iterator it;
  if (given(fields, name, it)) target = it->toString();
}

// One row per JavaScript object; `read` fills the fields the object gives.
template <typename Row, typename Read>
QList<Row> rowsFrom(const QVariantList& objects, Read read) {
  QList<Row> rows;
  rows.reserve(objects.size());
  for (const QVariant& object : objects) {
    Row row;
    read(fieldsOf(object), row);
    rows.append(std::move(row));
  }
  return rows;
}

}  // namespace

bool operator==(const ChartBar& a, const ChartBar& b) {
  return sameNumber(a.value, b.value) && sameNumber(a.position, b.position) && a.name == b.name &&
         a.key == b.key && a.colorName == b.colorName && a.color == b.color &&
         sameNumber(a.opacity, b.opacity) && a.valueLabel == b.valueLabel &&
         a.tooltipTitle == b.tooltipTitle && a.tooltipValue == b.tooltipValue;
}

bool operator==(const ChartPoint& a, const ChartPoint& b) {
  return sameNumber(a.value, b.value) && sameNumber(a.x, b.x) && a.label == b.label &&
         a.tooltipTitle == b.tooltipTitle && a.tooltipValue == b.tooltipValue;
}

bool operator==(const ChartCell& a, const ChartCell& b) {
  return sameNumber(a.value, b.value) && a.tooltipTitle == b.tooltipTitle &&
         a.tooltipValue == b.tooltipValue;
}

QList<ChartBar> chartBarsFrom(const QVariantList& objects) {
  return rowsFrom<ChartBar>(objects, [](const QVariantMap& fields, ChartBar& bar) {
    readNumber(fields, QStringLiteral("value"), bar.value);
    readNumber(fields, QStringLiteral("position"), bar.position);
    readText(fields, QStringLiteral("name"), bar.name);
    readText(fields, QStringLiteral("key"), bar.key);
    readText(fields, QStringLiteral("colorName"), bar.colorName);
    if (QVariantMap::const_iterator it; given(fields, QStringLiteral("color"), it))
      bar.color = it->canConvert<QColor>() ? it->value<QColor>() : QColor();
    readNumber(fields, QStringLiteral("opacity"), bar.opacity);
    readText(fields, QStringLiteral("valueLabel"), bar.valueLabel);
    readText(fields, QStringLiteral("tooltipTitle"), bar.tooltipTitle);
    readText(fields, QStringLiteral("tooltipValue"), bar.tooltipValue);
  });
}

QList<ChartPoint> chartPointsFrom(const QVariantList& objects) {
  return rowsFrom<ChartPoint>(objects, [](const QVariantMap& fields, ChartPoint& point) {
    readNumber(fields, QStringLiteral("value"), point.value);
    readNumber(fields, QStringLiteral("x"), point.x);
    readText(fields, QStringLiteral("label"), point.label);
    readText(fields, QStringLiteral("tooltipTitle"), point.tooltipTitle);
    readText(fields, QStringLiteral("tooltipValue"), point.tooltipValue);
  });
}

QList<ChartCell> chartCellsFrom(const QVariantList& objects) {
  return rowsFrom<ChartCell>(objects, [](const QVariantMap& fields, ChartCell& cell) {
    readNumber(fields, QStringLiteral("value"), cell.value);
    readText(fields, QStringLiteral("tooltipTitle"), cell.tooltipTitle);
    readText(fields, QStringLiteral("tooltipValue"), cell.tooltipValue);
  });
}

}  // namespace kelvra::kit
