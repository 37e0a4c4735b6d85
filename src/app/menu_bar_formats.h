#pragma once

#include <string>

// MenuBarStyle lives with the other shared preference types.
#include "base/preference_types.h"

namespace kelvra {

// "45m" below an hour, else "2h 5m". Non-finite or negative values show 0m.
std::string formatMenuBarDuration(double seconds);
// "45m" below an hour, else "2:05".
std::string formatMenuBarCompactDuration(double seconds);

}  // namespace kelvra
