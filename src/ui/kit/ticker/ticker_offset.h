#pragma once

namespace kelvra::kit {

// The ticker scrolls only when one copy of its content is wider than the room.
bool tickerNeedsScroll(double contentWidth, double availableWidth);

// Horizontal offset of the looping content: runs from 0 towards
// -contentWidth and wraps, where the second copy takes the first one's place.
double tickerOffset(double elapsedSeconds, double speed, double accumulatedOffset, double contentWidth,
                    double availableWidth);

// The distance run so far, folded into the accumulated offset when the
// reference time is reset (hover changes, so a pause does not count).
double tickerFoldedOffset(double elapsedSeconds, double speed, double accumulatedOffset, double contentWidth);

}  // namespace kelvra::kit
