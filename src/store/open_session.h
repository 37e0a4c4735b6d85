#pragma once

#include <functional>
#include <optional>
#include <string>

#include "store/models.h"

namespace kelvra {

// The session the tracker has open: the app in front and since when. It is
// stored only when it ends, and only when it lasted kMinimumSessionSeconds.
inline constexpr double kMinimumSessionSeconds = 2.0;
struct OpenSession {
  std::string appName;
  Date start;  // where the row will lie: its start as the wall clock reads now
  // How long it has lasted, as it will be stored: measured on a clock that
  // never jumps, so a step of the wall clock since `start` is not in it.
  double elapsedSeconds = 0;
};
// The open session now, or none (nothing in front, paused, stopped).
using OpenSessionSource = std::function<std::optional<OpenSession>()>;

}  // namespace kelvra
