#include "ui/kit/text/kit.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <array>

#include "base/preferences.h"
#include "ui/kit/icons/symbol_icon.h"
#include "ui/kit/text/kit_text.h"
#include "ui/kit/ticker/ticker_controller.h"

namespace kelvra::kit {

QString Kit::formatDurationShort(double seconds) {
  return QString::fromStdString(kit::formatDurationShort(seconds));
}

QString Kit::numberedSectionTitle(int number, const QString& title) { return kit::numberedSectionTitle(number, title); }

int Kit::skeletonBarHeight(int index) {
  static constexpr std::array<int, 10> kHeights = {60, 100, 45, 120, 80, 140, 55, 90, 70, 110};
  if (index < 0) index = 0;
  return kHeights[std::size_t(index) % kHeights.size()];
}

bool Kit::insightTickerAutoScroll() { return TickerController::autoScrollPreference(*standardPreferences()); }

QStringList Kit::symbolNames() { return SymbolIcon::availableSymbols(); }

bool Kit::typeInto(QQuickItem* item, int key, int modifiers, const QString& text) {
  if (!item) return false;
  QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
  QCoreApplication::sendEvent(item, &press);
  return press.isAccepted();
}

bool Kit::isEmptyFocusScope(QQuickItem* item) {
  return item && item->isFocusScope() && !item->scopedFocusItem() && !item->activeFocusOnTab();
}

}  // namespace kelvra::kit
