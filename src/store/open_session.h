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
  Date start;
};
// The open session now, or none (nothing in front, paused, stopped).
using OpenSessionSource = std::function<std::optional<OpenSession>()>;

}  // namespace kelvra
