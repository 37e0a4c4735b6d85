#include "app/window_path.h"

#include <algorithm>

namespace kelvra {

std::vector<NavigationDestination> visitOrder(std::vector<NavigationDestination> destinations,
                                              NavigationDestination shown) {
  std::stable_partition(destinations.begin(), destinations.end(),
                        [shown](NavigationDestination destination) { return destination != shown; });
  return destinations;
}

NavigationDestination screenBefore(NavigationDestination target) {
  return target == NavigationDestination::overview ? NavigationDestination::details
                                                   : NavigationDestination::overview;
}

}  // namespace kelvra
