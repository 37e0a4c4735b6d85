#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "blocking/block_models.h"

namespace kelvra {

// Pure helpers that turn typed input and visited addresses into canonical
// block targets. Website hosts come out as lower-case ASCII host names
// (internationalized names in their xn-- form); paths begin with "/", are
// lower-cased and hold no empty segment.

// The text without surrounding white space and line breaks, or nothing.
std::optional<std::string> trimmedNonEmpty(std::string_view text);

struct WebsiteTarget {
  std::string host;
  std::optional<std::string> path;
  std::string value() const { return path ? host + *path : host; }
};
// Throws BlockRuleValidationError (emptyTarget for domain, invalidDomain).
WebsiteTarget normalizeWebsiteTarget(std::string_view text);

std::string websiteHost(std::string_view value);
std::optional<std::string> websitePath(std::string_view value);
bool isWebsitePathTarget(BlockTargetType type, std::string_view value);

// The domain targets a visited address matches, most specific first: every
// host suffix that keeps two labels, each with every leading run of the path.
std::vector<BlockTarget> websiteTargetCandidates(std::string_view url);

// Exposed for tests: the host rule alone (nothing when rejected) and the path
// rule alone.
std::optional<std::string> normalizeWebsiteHost(std::string_view candidate);
std::optional<std::string> normalizeWebsitePath(std::optional<std::string_view> path);

}  // namespace kelvra
