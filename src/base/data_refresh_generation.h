#pragma once

#include <cstdint>

namespace kelvra {

// Counts the application's data refreshes, process-wide. The window's filter
// store advances it before it tells the screens (its refresh token), so the
// caches of live data below the screens (the browser-history copies, the
// archive's recent synchronisations) can keep what they hold until a refresh
// and serve nothing made before it: a screen's reload after a refresh reads
// what the files hold now. Any thread.
class DataRefreshGeneration {
 public:
  static std::uint64_t current();
  static void advance();
};

}  // namespace kelvra
