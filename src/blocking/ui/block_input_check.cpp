#include "blocking/ui/block_input_check.h"

#include <arpa/inet.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>

#include "blocking/block_target_rules.h"
#include "blocking/internal/text.h"

namespace kelvra {
namespace {

constexpr std::size_t kMaxQuoted = 80;
constexpr std::size_t kMaxWebsiteLength = 2048;
constexpr std::size_t kMaxAppLength = 255;
constexpr std::size_t kMaxNameLength = 200;

std::size_t characterCount(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// Line breaks, tabs and other control characters; malformed UTF-8 counts too.
bool hasControlCharacters(std::string_view text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  int32_t offset = 0;
  while (offset < length) {
    UChar32 c = 0;
    U8_NEXT(bytes, offset, length, c);
    if (c < 0) return true;
    const auto type = u_charType(c);
    if (type == U_CONTROL_CHAR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR)
      return true;
  }
  return false;
}

bool endsWithNoCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         internal::asciiLowercased(text.substr(text.size() - suffix.size())) == suffix;
}

// The host part of typed website text, found the way the target rules find
// it: an optional scheme, user information and port dropped.
std::string hostCandidate(std::string_view text) {
  std::string_view rest = text;
  if (const auto scheme = rest.find("://"); scheme != std::string_view::npos)
    rest = rest.substr(scheme + 3);
  rest = rest.substr(0, std::min(rest.find_first_of("/?#"), rest.size()));
  if (const auto at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
  if (!rest.empty() && rest.front() == '[') return std::string(rest.substr(0, rest.find(']') + 1));
  if (std::count(rest.begin(), rest.end(), ':') == 1) rest = rest.substr(0, rest.find(':'));
  return std::string(rest);
}

bool isIpAddress(std::string host) {
  if (host.empty()) return false;
  if (host.front() == '[') return true;
  if (host.find(':') != std::string::npos) {
    in6_addr address{};
    return inet_pton(AF_INET6, host.c_str(), &address) == 1;
  }
  while (!host.empty() && host.back() == '.') host.pop_back();
  while (!host.empty() && host.front() == '.') host.erase(0, 1);
  // inet_aton takes every form a resolver reads as IPv4: 127.1, 0x7f.0.0.1.
  in_addr address{};
  return !host.empty() && inet_aton(host.c_str(), &address) != 0;
}

void checkWebsite(std::string_view trimmed, BlockInputCheck& result) {
  if (characterCount(trimmed) > kMaxWebsiteLength) {
    result.error = "A website block can be at most 2,048 characters long.";
    return;
  }
  if (trimmed.find_first_of("?#") != std::string_view::npos) {
    result.error = "Blocks match a host and a path only: remove the part from \"?\" or \"#\".";
    return;
  }
  if (isIpAddress(hostCandidate(trimmed))) {
    result.error = quotedInput(trimmed) +
                   " is an IP address. The hosts file can only block names such as example.com.";
    return;
  }
  try {
    result.value = normalizeWebsiteTarget(trimmed).value();
  } catch (const BlockRuleValidationError&) {
    result.error = quotedInput(trimmed) +
                   " is not a valid domain or website URL. Enter a host name such as example.com, "
                   "optionally with a "
                   "path such as example.com/videos.";
    return;
  }
  result.note = "Blocks " + result.value;
}

bool isProtected(const BlockInputContext& context, std::initializer_list<std::string_view> names) {
  for (const auto& identifier : context.protectedAppIdentifiers) {
    const auto lowered = internal::lowercased(identifier);
    for (const auto name : names) {
      if (!name.empty() && internal::lowercased(name) == lowered) return true;
    }
  }
  return false;
}

void checkApp(std::string_view trimmed, BlockInputCheck& result, const BlockInputContext& context) {
  if (hasControlCharacters(trimmed)) {
    result.error = "An app ID or name cannot contain line breaks or control characters.";
    return;
  }
  if (characterCount(trimmed) > kMaxAppLength) {
    result.error = "An app ID or name can be at most 255 characters long.";
    return;
  }
  if (trimmed.find('/') != std::string_view::npos) {
    result.error = "Enter the app's ID or name, not a file path.";
    return;
  }
  std::string text(trimmed);
  if (endsWithNoCase(text, ".desktop") && text.size() > 8) text.resize(text.size() - 8);

  std::optional<platform::AppEntry> resolved;
  if (context.registry) {
    resolved = context.registry->entry(text);
    const auto entries =
        resolved ? std::vector<platform::AppEntry>{} : context.registry->allEntries();
    if (!resolved) {
      const auto lowered = internal::lowercased(text);
      const auto byID =
          std::find_if(entries.begin(), entries.end(), [&](const platform::AppEntry& entry) {
            return internal::lowercased(entry.id) == lowered;
          });
      if (byID != entries.end()) resolved = *byID;
    }
    if (!resolved) {
      // A window class an installed app declares: its windows are tracked
      // by the entry's ID.
      const auto folded = internal::lowercased(text);
      const auto byClass =
          std::find_if(entries.begin(), entries.end(), [&](const platform::AppEntry& entry) {
            return !entry.startupWmClass.empty() &&
                   internal::lowercased(entry.startupWmClass) == folded;
          });
      if (byClass != entries.end()) resolved = *byClass;
    }
    if (!resolved) {
      const auto folded = internal::lowercased(text);
      std::vector<const platform::AppEntry*> named;
      for (const auto& entry : entries) {
        const bool known =
            std::any_of(named.begin(), named.end(),
                        [&](const platform::AppEntry* other) { return other->id == entry.id; });
        if (!known && internal::lowercased(entry.name) == folded) named.push_back(&entry);
      }
      if (named.size() > 1) {
        result.error = "Several installed apps are called \"" + quotedInput(text) +
                       "\": pick one from the suggestions.";
        return;
      }
      if (named.size() == 1) resolved = *named.front();
    }
  }

  // An open window without a desktop entry, named by either class name in
  // any letter case: the tracker records it by its class.
  const platform::RunningWindowApp* open = nullptr;
  if (!resolved) {
    const auto folded = internal::lowercased(text);
    for (const auto& running : context.runningApps) {
      const auto& names = running.windowClassNames;
      if (std::any_of(names.begin(), names.end(),
                      [&](const std::string& name) { return internal::lowercased(name) == folded; })) {
        open = &running;
        break;
      }
    }
  }

  if (!context.allowProtectedApps &&
      isProtected(context, {text, resolved ? std::string_view(resolved->id) : std::string_view(),
                            resolved ? std::string_view(resolved->name) : std::string_view(),
                            open ? std::string_view(open->identifier) : std::string_view()})) {
    const std::string name =
        resolved && !resolved->name.empty() ? resolved->name : quotedInput(text);
    result.error = name +
                   " is never blocked: kelvra leaves itself, file managers, settings, terminals, "
                   "the desktop shell, "
                   "system monitors and screen lockers alone.";
    return;
  }

  if (resolved) {
    result.value = BlockTarget::normalizedValue(resolved->id, BlockTargetType::app).value;
    if (!result.displayName && !resolved->name.empty()) result.displayName = resolved->name;
    result.note = "Blocks " + result.value;
    return;
  }
  if (open) {
    const auto normalized = BlockTarget::normalizedValue(open->identifier, BlockTargetType::app);
    result.value = normalized.value;
    if (!result.displayName) result.displayName = normalized.suggestedDisplayName;
    result.note = "Blocks " + quotedInput(open->identifier) +
                  ", the app of an open window that no installed app claims.";
    return;
  }
  if (internal::containsWhiteSpace(text)) {
    result.error = "No installed app is called \"" + quotedInput(text) +
                   "\". Pick one from the suggestions or enter its app ID.";
    return;
  }
  // The tracker's identity of an app without a desktop entry: its window's
  // class, which a block matches by either class name in any letter case.
  const auto normalized = BlockTarget::normalizedValue(text, BlockTargetType::app);
  result.value = normalized.value;
  if (!result.displayName) result.displayName = normalized.suggestedDisplayName;
  result.note = "No installed or open app has this name: it is blocked when a window of no "
                "installed app has the class or instance " +
                quotedInput(text) + ", in any letter case.";
}

}  // namespace

std::string quotedInput(std::string_view text) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (characters == kMaxQuoted) return std::string(text.substr(0, i)) + "\u2026";
    ++characters;
  }
  return std::string(text);
}

BlockInputCheck checkBlockInput(BlockTargetType type, std::string_view value,
                                std::string_view displayName, const BlockInputContext& context) {
  BlockInputCheck result;
  if (hasControlCharacters(displayName)) {
    result.nameError = "A name cannot contain line breaks or control characters.";
  } else if (characterCount(internal::trimWhiteSpace(displayName)) > kMaxNameLength) {
    result.nameError = "A name can be at most 200 characters long.";
  }
  const std::string trimmed = internal::trimWhiteSpace(value);
  if (trimmed.empty()) return result;
  result.isEmpty = false;
  result.displayName = trimmedNonEmpty(displayName);
  if (type == BlockTargetType::app) {
    checkApp(trimmed, result, context);
  } else {
    checkWebsite(trimmed, result);
  }
  if (!result.error.empty()) {
    result.note.clear();
    result.value.clear();
  }
  return result;
}

std::vector<platform::RunningWindowApp> runningAppSuggestions(
    const std::vector<platform::RunningWindowApp>& apps, std::string_view text, std::size_t limit) {
  const auto needle = internal::lowercased(internal::trimWhiteSpace(text));
  std::vector<platform::RunningWindowApp> out;
  if (needle.empty()) return out;
  for (const auto& app : apps) {
    if (out.size() >= limit) break;
    if (app.windowClassNames.empty()) continue;
    bool found = internal::lowercased(app.identifier).find(needle) != std::string::npos;
    for (const auto& name : app.windowClassNames)
      found = found || internal::lowercased(name).find(needle) != std::string::npos;
    if (found) out.push_back(app);
  }
  return out;
}

std::optional<IdleAppTarget> idleAppTarget(std::string_view value, const BlockInputContext& context) {
  const std::string text(value);
  if (text.empty()) return std::nullopt;
  const platform::AppRegistry* registry = context.registry;
  std::optional<platform::AppEntry> exact = registry ? registry->entry(text) : std::nullopt;
  const auto lowered = internal::lowercased(text);
  const auto entries = registry && !exact ? registry->allEntries() : std::vector<platform::AppEntry>{};
  // Stored IDs with a "." are lower-cased, as the enforcer's key is.
  if (!exact && text.find('.') != std::string::npos) {
    for (const auto& entry : entries) {
      if (internal::lowercased(entry.id) == text) exact = entry;
    }
  }
  if (!context.allowProtectedApps &&
      isProtected(context, {text, exact ? std::string_view(exact->id) : std::string_view(),
                            exact ? std::string_view(exact->name) : std::string_view()})) {
    return IdleAppTarget{true,
                         "Never blocked: kelvra leaves itself, file managers, settings, terminals, "
                         "the desktop shell, system monitors and screen lockers alone."};
  }
  if (exact) return std::nullopt;
  for (const auto& entry : entries) {
    if (internal::lowercased(entry.id) != lowered &&
        (entry.startupWmClass.empty() || internal::lowercased(entry.startupWmClass) != lowered)) {
      continue;
    }
    const std::string name = entry.name.empty() ? entry.id : entry.name;
    return IdleAppTarget{false, "Matches no app: the windows of " + name + " are tracked as " +
                                    entry.id + ". Remove this block and add " + name +
                                    " from the suggestions."};
  }
  return std::nullopt;
}

std::vector<platform::AppEntry> appSuggestions(const std::vector<platform::AppEntry>& entries,
                                               std::string_view text, std::size_t limit) {
  const auto needle = internal::lowercased(internal::trimWhiteSpace(text));
  if (needle.empty() || limit == 0) return {};
  struct Candidate {
    bool prefix;
    std::string name;
    const platform::AppEntry* entry;
  };
  std::vector<Candidate> candidates;
  for (const auto& entry : entries) {
    const auto name = internal::lowercased(entry.name);
    const auto id = internal::lowercased(entry.id);
    if (name.find(needle) == std::string::npos && id.find(needle) == std::string::npos) continue;
    candidates.push_back({name.rfind(needle, 0) == 0 || id.rfind(needle, 0) == 0, name, &entry});
  }
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    if (a.prefix != b.prefix) return a.prefix;
    if (a.name != b.name) return a.name < b.name;
    return a.entry->id < b.entry->id;
  });
  std::vector<platform::AppEntry> out;
  for (std::size_t i = 0; i < candidates.size() && out.size() < limit; ++i)
    out.push_back(*candidates[i].entry);
  return out;
}

}  // namespace kelvra
