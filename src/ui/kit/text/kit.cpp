#include "ui/kit/text/kit.h"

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

}  // namespace kelvra::kit
