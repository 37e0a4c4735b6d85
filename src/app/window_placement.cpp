#include "app/window_placement.h"

#include <QRegularExpression>

#include <algorithm>

namespace kelvra {
namespace {

qint64 overlap(const QRect& a, const QRect& b) {
  const QRect common = a.intersected(b);
  return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}

// `size` fitted into `area` less the decoration, then placed at `topLeft`
// moved as little as needed to keep it (and the decoration) inside.
QRect fitted(QPoint topLeft, QSize size, const QRect& area, QSize minimumSize, QSize decoration) {
  const QSize room(std::max(1, area.width() - decoration.width()), std::max(1, area.height() - decoration.height()));
  const QSize smallest = minimumSize.boundedTo(room);
  const QSize chosen = size.boundedTo(room).expandedTo(smallest);
  const int left = area.left() + decoration.width() / 2;
  const int top = area.top() + decoration.height() - decoration.width() / 2;
  const int right = area.left() + area.width() - decoration.width() / 2 - chosen.width();
  const int bottom = area.top() + area.height() - decoration.width() / 2 - chosen.height();
  return QRect(QPoint(std::clamp(topLeft.x(), left, std::max(left, right)),
                      std::clamp(topLeft.y(), top, std::max(top, bottom))),
               chosen);
}

}  // namespace

QString encodeWindowGeometry(const QRect& geometry) {
  return QStringLiteral("%1x%2%3%4%5%6")
      .arg(geometry.width())
      .arg(geometry.height())
      .arg(geometry.x() < 0 ? QString() : QStringLiteral("+"))
      .arg(geometry.x())
      .arg(geometry.y() < 0 ? QString() : QStringLiteral("+"))
      .arg(geometry.y());
}

std::optional<QRect> decodeWindowGeometry(const QString& text) {
  static const QRegularExpression pattern(QStringLiteral("^(\\d{1,5})x(\\d{1,5})([+-]\\d{1,5})([+-]\\d{1,5})$"));
  const auto match = pattern.match(text);
  if (!match.hasMatch()) return std::nullopt;
  const QRect geometry(match.captured(3).toInt(), match.captured(4).toInt(), match.captured(1).toInt(),
                       match.captured(2).toInt());
  if (geometry.width() < 1 || geometry.height() < 1) return std::nullopt;
  return geometry;
}

QRect placeMainWindow(const std::optional<QRect>& remembered, const QList<QRect>& availableAreas,
                      const QRect& primaryArea, QSize defaultSize, QSize minimumSize, QSize decoration) {
  if (remembered) {
    const QRect* home = nullptr;
    for (const QRect& area : availableAreas) {
      if (area.contains(remembered->center())) {
        home = &area;
        break;
      }
    }
    qint64 best = 0;
    for (const QRect& area : availableAreas) {
      if (home) break;
      if (const qint64 common = overlap(area, *remembered); common > best) {
        best = common;
        home = &area;
      }
    }
    if (home) return fitted(remembered->topLeft(), remembered->size(), *home, minimumSize, decoration);
  }
  const QRect area = primaryArea.isEmpty() && !availableAreas.isEmpty() ? availableAreas.first() : primaryArea;
  if (area.isEmpty()) return QRect(QPoint(0, 0), defaultSize);
  const QRect sized = fitted(area.topLeft(), defaultSize, area, minimumSize, decoration);
  // Centred in the room the decoration leaves.
  const int top = area.top() + decoration.height() - decoration.width() / 2;
  const int roomHeight = area.height() - decoration.height();
  return QRect(QPoint(area.left() + (area.width() - sized.width()) / 2,
                      top + std::max(0, (roomHeight - sized.height()) / 2)),
               sized.size());
}

}  // namespace kelvra
