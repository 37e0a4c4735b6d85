#include "ui/kit/ticker/ticker_offset.h"

#include <algorithm>
#include <cmath>

namespace kelvra::kit {

bool tickerNeedsScroll(double contentWidth, double availableWidth) {
  return contentWidth > 0 && contentWidth > availableWidth;
}

double tickerOffset(double elapsedSeconds, double speed, double accumulatedOffset, double contentWidth,
                    double availableWidth) {
  if (!tickerNeedsScroll(contentWidth, availableWidth)) return 0;
  const double offset = -std::fmod(elapsedSeconds * speed + accumulatedOffset, contentWidth);
  return std::isfinite(offset) ? offset : 0;
}

double tickerFoldedOffset(double elapsedSeconds, double speed, double accumulatedOffset, double contentWidth) {
  const double folded = std::fmod(elapsedSeconds * speed + accumulatedOffset, std::max(1.0, contentWidth));
  return std::isfinite(folded) ? folded : 0;
}

}  // namespace kelvra::kit
