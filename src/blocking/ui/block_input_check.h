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

namespace kelvra {

struct BlockInputContext {
  // The installed applications; none: every app name is unknown.
  const platform::AppRegistry* registry = nullptr;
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

// Typed text as it is quoted in a message: at most 80 characters, then "…".
std::string quotedInput(std::string_view text);

}  // namespace kelvra
