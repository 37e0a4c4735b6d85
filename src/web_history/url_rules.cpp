#include "web_history/url_rules.h"

#include <algorithm>
#include <cctype>

namespace kelvra::web_history {
namespace {

bool isSchemeStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool isSchemeChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '-' || c == '.';
}

bool isAllowedUrlChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u <= 0x20 || u >= 0x7F) return false;
  switch (c) {
    case '<': case '>': case '"': case '{': case '}': case '|': case '\\': case '^': case '`':
      return false;
    default:
      return true;
  }
}

bool validPercentEscapes(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    if (i + 2 >= text.size()) return false;
    if (!std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
        !std::isxdigit(static_cast<unsigned char>(text[i + 2])))
      return false;
    i += 2;
  }
  return true;
}

}  // namespace

std::string lowercasedASCII(std::string_view text) {
  std::string lower(text);
  for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

std::string prefixCharacters(std::string_view text, std::size_t count) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Count lead bytes only, so a multi-byte character is never split.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (characters == count) return std::string(text.substr(0, i));
      ++characters;
    }
  }
  return std::string(text);
}

std::optional<UrlComponents> parseUrl(std::string_view text) {
  if (!std::all_of(text.begin(), text.end(), isAllowedUrlChar)) return std::nullopt;
  if (!validPercentEscapes(text)) return std::nullopt;
  UrlComponents url;
  std::string_view rest = text;
  const auto fragment = rest.find('#');
  if (fragment != std::string_view::npos) rest = rest.substr(0, fragment);
  // A scheme is letters, digits, + - . before the first ":" that comes before any / ? #.
  const auto colon = rest.find(':');
  const auto firstDelimiter = rest.find_first_of("/?");
  if (colon != std::string_view::npos && colon > 0 && (firstDelimiter == std::string_view::npos || colon < firstDelimiter) &&
      isSchemeStart(rest[0]) && std::all_of(rest.begin(), rest.begin() + static_cast<long>(colon), isSchemeChar)) {
    url.scheme = std::string(rest.substr(0, colon));
    rest = rest.substr(colon + 1);
  }
  const auto question = rest.find('?');
  if (question != std::string_view::npos) {
    url.query = std::string(rest.substr(question + 1));
    rest = rest.substr(0, question);
  }
  if (rest.substr(0, 2) == "//") {
    rest = rest.substr(2);
    const auto slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    const auto at = authority.rfind('@');
    if (at != std::string_view::npos) authority = authority.substr(at + 1);
    std::string_view host = authority;
    if (!host.empty() && host.front() == '[') {
      const auto close = host.find(']');
      if (close == std::string_view::npos) return std::nullopt;
      const auto after = host.substr(close + 1);
      if (!after.empty() && after.front() != ':') return std::nullopt;
      host = host.substr(0, close + 1);
    } else {
      const auto portColon = host.find(':');
      if (portColon != std::string_view::npos) {
        const auto port = host.substr(portColon + 1);
        if (!std::all_of(port.begin(), port.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
          return std::nullopt;
        host = host.substr(0, portColon);
      }
    }
    url.host = std::string(host);
  } else if (url.scheme.empty() && !rest.empty()) {
    // A relative reference whose first segment holds ":" is not a URL.
    const auto segmentEnd = rest.find('/');
    if (rest.substr(0, segmentEnd).find(':') != std::string_view::npos) return std::nullopt;
  }
  url.path = std::string(rest);
  return url;
}

std::string percentDecoded(std::string_view text) {
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() &&
        std::isxdigit(static_cast<unsigned char>(text[i + 1])) && std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      decoded.push_back(static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16)));
      i += 2;
    } else {
      decoded.push_back(text[i]);
    }
  }
  return decoded;
}

std::optional<std::string> sanitizedURL(const std::optional<std::string>& url) {
  if (!url || url->empty()) return std::nullopt;
  const std::string lower = lowercasedASCII(*url);
  for (auto scheme : kIgnoredURLSchemes) {
    if (lower.size() > scheme.size() && lower.compare(0, scheme.size(), scheme) == 0 && lower[scheme.size()] == ':')
      return std::nullopt;
  }
  return prefixCharacters(*url, 2048);
}

std::string domainFromURL(std::string_view url) {
  if (auto parsed = parseUrl(url); parsed && parsed->host && !parsed->host->empty()) {
    std::string host = *parsed->host;
    if (host.rfind("www.", 0) == 0) host.erase(0, 4);
    return host;
  }
  const auto marker = url.find("://");
  if (marker != std::string_view::npos) {
    const auto rest = url.substr(marker + 3);
    return std::string(rest.substr(0, rest.find_first_of("/:?")));
  }
  return prefixCharacters(url, 256);
}

std::optional<CountedVisitURL> countedVisitURL(const std::optional<std::string>& url) {
  auto kept = sanitizedURL(url);
  if (!kept) return std::nullopt;
  auto domain = domainFromURL(*kept);
  if (domain.empty()) return std::nullopt;
  return CountedVisitURL{std::move(*kept), std::move(domain)};
}

std::string pathFromURL(std::string_view url) {
  auto parsed = parseUrl(url);
  if (!parsed || parsed->path.empty()) return "/";
  if (parsed->path.find_first_not_of('/') == std::string::npos) return "/";
  return parsed->path;
}

std::string pathWithQuery(std::string_view url) {
  auto parsed = parseUrl(url);
  if (!parsed) return "/";
  std::string path = percentDecoded(parsed->path);
  if (path.empty()) path = "/";
  if (parsed->query && !parsed->query->empty()) path += "?" + percentDecoded(*parsed->query);
  return path;
}

}  // namespace kelvra::web_history
