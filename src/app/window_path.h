#pragma once

#include <vector>

#include "base/navigation_destination.h"

namespace kelvra {

// How the self-test, the screenshots and the stall tour reach a screen: as a
// click does. The window builds the screen it opens on in one go, and every
// later one a slice at a time in its second slot; a control sized from what
// a slice has not made yet looks right only on the first road, so the
// checks take the second.

// `destinations` in their order, with `shown` (the screen on show) moved to
// the end: every visit then builds its screen after another one.
std::vector<NavigationDestination> visitOrder(std::vector<NavigationDestination> destinations,
                                              NavigationDestination shown);

// The screen on show before a screenshot's `target` is reached: the one the
// window opens on, or the details when the target is that one.
NavigationDestination screenBefore(NavigationDestination target);

}  // namespace kelvra
