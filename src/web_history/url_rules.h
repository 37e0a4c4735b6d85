#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace kelvra::web_history {

// The parts of a URL that the history rules look at. Parsing is strict in the
// way URL-component parsers are: characters that may not appear in a URL
// (spaces, controls, non-ASCII, <>"{}|\^`) make the text unparsable.
struct UrlComponents {
  std::string scheme;                // empty for a relative reference
  std::optional<std::string> host;   // present when there is an authority
  std::string path;                  // still percent-encoded
  std::optional<std::string> query;  // without "?"
};
std::optional<UrlComponents> parseUrl(std::string_view text);
std::string percentDecoded(std::string_view text);

// Schemes whose visits are never reported: the browsers' own pages among
// them (Vivaldi's too, as it is read here).
inline constexpr std::array<std::string_view, 16> kIgnoredURLSchemes = {
    "data", "blob",     "javascript", "about",      "chrome",      "chrome-extension", "edge",  "brave",
    "arc",  "moz-extension", "file",  "filesystem", "view-source", "resource",         "place", "vivaldi"};

// None for an empty URL or an ignored scheme; otherwise the URL cut to 2048 characters.
std::optional<std::string> sanitizedURL(const std::optional<std::string>& url);
// The host without a leading "www."; fallbacks for texts that do not parse.
std::string domainFromURL(std::string_view url);

// The one test every visit list, count and domain of a browser's history
// passes a visit through, so that what is counted is what is listed: a visit
// counts when its URL is kept (sanitizedURL) and names a domain. A file://
// page, a browser's own page or a URL with an empty host counts nowhere.
struct CountedVisitURL {
  std::string url;     // as sanitizedURL keeps it
  std::string domain;  // domainFromURL of that URL, never empty
};
std::optional<CountedVisitURL> countedVisitURL(const std::optional<std::string>& url);
// The URL's path, "/" when empty, slashes only or unparsable.
std::string pathFromURL(std::string_view url);
// The decoded path plus "?" and the decoded query; fragments dropped.
std::string pathWithQuery(std::string_view url);

// Cuts a UTF-8 text to at most `count` characters (code points).
std::string prefixCharacters(std::string_view text, std::size_t count);
std::string lowercasedASCII(std::string_view text);

}  // namespace kelvra::web_history
