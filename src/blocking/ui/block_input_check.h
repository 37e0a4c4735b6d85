#pragma once

// The add form's check of what is typed, before anything is written: a
// target that would show as blocked but block nothing (an IP address, a
// protected app, an app name that matches no app), or more than was typed (a
// query part), is refused here with a sentence the field shows.

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "blocking/block_models.h"
#include "platform/app_registry/app_registry.h"
#include "platform/front_window/window_identity.h"

namespace kelvra {

struct BlockInputContext {
  // The installed applications; none: every app name is unknown.
  const platform::AppRegistry* registry = nullptr;
  // The applications with a window open now, as the tracker records them.
  std::vector<platform::RunningWindowApp> runningApps;
  // Compared without case.
  std::set<std::string> protectedAppIdentifiers;
  bool allowProtectedApps = false;
};

struct BlockInputCheck {
  // Empty value: nothing to check yet (the add button is disabled).
  bool isEmpty = true;
  // The value field's error, or empty.
  std::string error;
  // The name field's error, or empty.
  std::string nameError;
  // Under the value field when there is no error: what will be blocked.
  std::string note;
  // What is stored when valid: the canonical value and the name to show.
  std::string value;
  std::optional<std::string> displayName;

  bool isValid() const { return !isEmpty && error.empty() && nameError.empty(); }
};

BlockInputCheck checkBlockInput(BlockTargetType type, std::string_view value,
                                std::string_view displayName, const BlockInputContext& context);

// Installed apps whose Name or ID contains `text` (without case): those that
// begin with it first, then by Name. At most `limit`.
std::vector<platform::AppEntry> appSuggestions(const std::vector<platform::AppEntry>& entries,
                                               std::string_view text, std::size_t limit);
// Open apps without a desktop entry whose identifier or class names contain
// `text` (without case), in the given order. At most `limit`.
std::vector<platform::RunningWindowApp> runningAppSuggestions(
    const std::vector<platform::RunningWindowApp>& apps, std::string_view text, std::size_t limit);

// Why an app block on `value` (a stored target) can never act here: it names
// an app kelvra leaves alone, or one whose windows the tracker records under
// another identity (an installed app's ID in other letters, or its window
// class). None when it can act.
struct IdleAppTarget {
  bool leftAlone = false;  // a protected app, not a name that misses
  std::string reason;
  friend bool operator==(const IdleAppTarget&, const IdleAppTarget&) = default;
};
std::optional<IdleAppTarget> idleAppTarget(std::string_view value, const BlockInputContext& context);

// Typed text as it is quoted in a message: at most 80 characters, then "…".
std::string quotedInput(std::string_view text);

}  // namespace kelvra
