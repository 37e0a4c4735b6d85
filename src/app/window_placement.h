#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

namespace kelvra {

// Where the main window opens: inside the available area of a screen (the
// screen less its panels), never partly off it.
struct WindowPlacement {
  QRect geometry;  // the client area
  bool maximized = false;
};

// The remembered frame, as stored ("WIDTHxHEIGHT+X+Y", the X geometry form).
QString encodeWindowGeometry(const QRect& geometry);
std::optional<QRect> decodeWindowGeometry(const QString& text);

// A remembered geometry that still lies on one of `availableAreas` (its
// centre, else its largest overlap) keeps its size and place, shrunk and
// moved as little as needed to fit that area. Otherwise `defaultSize`,
// shrunk to fit, centred on `primaryArea`. Room for the window manager's
// title bar and borders (`decoration`) is kept inside the area; the size never
// falls below `minimumSize` unless the area itself is smaller.
QRect placeMainWindow(const std::optional<QRect>& remembered, const QList<QRect>& availableAreas,
                      const QRect& primaryArea, QSize defaultSize, QSize minimumSize,
                      QSize decoration = QSize(16, 48));

}  // namespace kelvra
