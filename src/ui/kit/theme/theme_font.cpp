#include "ui/kit/theme/theme_font.h"

#include <QFontDatabase>

namespace kelvra::kit {
namespace {

QFont makeFont(int pixelSize, QFont::Weight weight) {
  QFont font;  // the application's default family
  font.setPixelSize(pixelSize);
  font.setWeight(weight);
  return font;
}

}  // namespace

// Function-local statics: made once, on first use, thread-safely.
QFont ThemeFont::screenTitle() {
  static const QFont font = makeFont(32, QFont::DemiBold);
  return font;
}
QFont ThemeFont::sectionTitle() {
  static const QFont font = makeFont(14, QFont::DemiBold);
  return font;
}
QFont ThemeFont::body() {
  static const QFont font = makeFont(14, QFont::Normal);
  return font;
}
QFont ThemeFont::bodyAlt() {
  static const QFont font = makeFont(14, QFont::Normal);
  return font;
}
QFont ThemeFont::control() {
  static const QFont font = makeFont(13, QFont::Normal);
  return font;
}
QFont ThemeFont::caption() {
  static const QFont font = makeFont(12, QFont::Normal);
  return font;
}
QFont ThemeFont::captionMedium() {
  static const QFont font = makeFont(12, QFont::Medium);
  return font;
}
QFont ThemeFont::detail() {
  static const QFont font = makeFont(13, QFont::Normal);
  return font;
}
QString ThemeFont::monospaceFamily() {
  static const QString family = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
  return family;
}

}  // namespace kelvra::kit
