#include "blocking/block_target_rules.h"

#include <unicode/uidna.h>

#include <algorithm>
#include <cctype>

#include "blocking/internal/text.h"

namespace kelvra {
namespace {

constexpr std::size_t kMaxHostLength = 253;
constexpr std::size_t kMaxLabelLength = 63;

struct ParsedUrl {
  std::optional<std::string> host;  // absent when the authority has none
  std::string path;                 // percent-encoded
};

bool isAsciiAlpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isHexDigit(char c) {
  return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// Characters RFC 3986 allows unescaped after the authority (path, query and
// fragment), "%" handled separately.
bool isUrlCharacter(char c) {
  if (isAsciiAlpha(c) || isAsciiDigit(c)) return true;
  switch (c) {
    case '-':
    case '.':
    case '_':
    case '~':
    case '!':
    case '$':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case ';':
    case '=':
    case ':':
    case '@':
    case '/':
    case '?':
    case '#':
    case '[':
    case ']':
      return true;
    default:
      return false;
  }
}

// A small absolute-URL parser: scheme "://" authority path [? query] [# fragment].
// Non-ASCII is accepted in the host (internationalized names) and
// percent-encoded in the path; anything else outside RFC 3986 fails.
std::optional<ParsedUrl> parseAbsoluteUrl(std::string_view text) {
  const auto schemeEnd = text.find("://");
  if (schemeEnd == std::string_view::npos || schemeEnd == 0) return std::nullopt;
  if (!isAsciiAlpha(text[0])) return std::nullopt;
  for (char c : text.substr(0, schemeEnd)) {
    if (!(isAsciiAlpha(c) || isAsciiDigit(c) || c == '+' || c == '-' || c == '.'))
      return std::nullopt;
  }
  const std::string_view rest = text.substr(schemeEnd + 3);
  const auto authorityEnd = std::min(rest.find_first_of("/?#"), rest.size());
  std::string_view authority = rest.substr(0, authorityEnd);
  std::string_view tail = rest.substr(authorityEnd);

  for (std::size_t i = 0; i < authority.size(); ++i) {
    const auto c = static_cast<unsigned char>(authority[i]);
    if (c >= 0x80) continue;
    if (c == '%') {
      if (i + 2 >= authority.size() || !isHexDigit(authority[i + 1]) ||
          !isHexDigit(authority[i + 2])) {
        return std::nullopt;
      }
      continue;
    }
    if (!isUrlCharacter(static_cast<char>(c)) || c == '/' || c == '?' || c == '#')
      return std::nullopt;
  }
  if (const auto at = authority.rfind('@'); at != std::string_view::npos)
    authority = authority.substr(at + 1);
  std::string_view host = authority;
  if (!authority.empty() && authority.front() == '[') {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = authority.substr(0, close + 1);
    const auto after = authority.substr(close + 1);
    if (!after.empty() && after.front() != ':') return std::nullopt;
    if (!after.empty() && !std::all_of(after.begin() + 1, after.end(), isAsciiDigit))
      return std::nullopt;
  } else if (const auto colon = authority.rfind(':'); colon != std::string_view::npos) {
    const auto port = authority.substr(colon + 1);
    if (!std::all_of(port.begin(), port.end(), isAsciiDigit)) return std::nullopt;
    host = authority.substr(0, colon);
  }
  if (host.find_first_of("[]") != std::string_view::npos && (host.empty() || host.front() != '[')) {
    return std::nullopt;
  }

  ParsedUrl parsed;
  if (!host.empty()) parsed.host = std::string(host);
  // The query and fragment are dropped, so only control characters and
  // blanks fail there; browsers keep characters such as "{" or "|" unescaped
  // in history. In the path, such characters and non-ASCII bytes are
  // percent-encoded as a browser would send them.
  const auto pathEnd = std::min(tail.find_first_of("?#"), tail.size());
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (std::size_t i = 0; i < tail.size(); ++i) {
    const auto c = static_cast<unsigned char>(tail[i]);
    if (c <= 0x20 || c == 0x7F) return std::nullopt;
    if (i >= pathEnd) continue;
    if (c == '%') {
      if (i + 2 >= tail.size() || !isHexDigit(tail[i + 1]) || !isHexDigit(tail[i + 2]))
        return std::nullopt;
      parsed.path += '%';
    } else if (c >= 0x80 || !isUrlCharacter(static_cast<char>(c))) {
      parsed.path += '%';
      parsed.path += kHex[c >> 4];
      parsed.path += kHex[c & 0x0F];
    } else {
      parsed.path += static_cast<char>(c);
    }
  }
  return parsed;
}

std::string trimPoints(std::string text) {
  const auto first = text.find_first_not_of('.');
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of('.');
  return text.substr(first, last - first + 1);
}

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

// The ASCII (xn--) form of a host name through UTS #46, or nothing when the
// name is not a valid internationalized host name.
std::optional<std::string> asciiHostName(const std::string& host) {
  UErrorCode status = U_ZERO_ERROR;
  UIDNA* idna = uidna_openUTS46(UIDNA_USE_STD3_RULES | UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ |
                                    UIDNA_NONTRANSITIONAL_TO_ASCII,
                                &status);
  if (U_FAILURE(status) || !idna) return std::nullopt;
  UIDNAInfo info = UIDNA_INFO_INITIALIZER;
  char buffer[1024];
  const int32_t length =
      uidna_nameToASCII_UTF8(idna, host.data(), static_cast<int32_t>(host.size()), buffer,
                             static_cast<int32_t>(sizeof buffer), &info, &status);
  uidna_close(idna);
  if (U_FAILURE(status) || info.errors != 0 || length <= 0 ||
      length >= static_cast<int32_t>(sizeof buffer)) {
    return std::nullopt;
  }
  return std::string(buffer, static_cast<std::size_t>(length));
}

// Labels of letters, digits and hyphens, 1 to 63 characters, no hyphen at
// either end, at most 253 characters in all, at least two labels. These names
// end up in the hosts file through the root helper, so nothing else passes.
bool isHostNameSyntax(std::string_view host) {
  if (host.empty() || host.size() > kMaxHostLength) return false;
  std::size_t labels = 0;
  std::size_t start = 0;
  while (start <= host.size()) {
    const auto end = std::min(host.find('.', start), host.size());
    const auto label = host.substr(start, end - start);
    if (label.empty() || label.size() > kMaxLabelLength) return false;
    if (label.front() == '-' || label.back() == '-') return false;
    for (char c : label) {
      if (!((c >= 'a' && c <= 'z') || isAsciiDigit(c) || c == '-')) return false;
    }
    ++labels;
    start = end + 1;
  }
  return labels >= 2;
}

std::vector<std::string> splitNonEmpty(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (start <= text.size()) {
    const auto end = std::min(text.find(separator, start), text.size());
    if (end > start) pieces.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

std::vector<std::string> websiteHostSuffixCandidates(const std::string& host) {
  std::vector<std::string> out{host};
  const auto labels = splitNonEmpty(host, '.');
  if (labels.size() >= 3) {
    for (std::size_t i = 1; i + 1 < labels.size(); ++i) {
      std::string suffix;
      for (std::size_t j = i; j < labels.size(); ++j) {
        if (!suffix.empty()) suffix += '.';
        suffix += labels[j];
      }
      if (std::find(out.begin(), out.end(), suffix) == out.end()) out.push_back(std::move(suffix));
    }
  }
  return out;
}

std::vector<std::optional<std::string>> websitePathPrefixCandidates(
    const std::optional<std::string>& path) {
  if (!path) return {std::nullopt};
  const auto segments = splitNonEmpty(*path, '/');
  if (segments.empty()) return {std::nullopt};
  std::vector<std::optional<std::string>> out;
  for (std::size_t n = segments.size(); n >= 1; --n) {
    std::string prefix;
    for (std::size_t i = 0; i < n; ++i) prefix += "/" + segments[i];
    out.emplace_back(std::move(prefix));
  }
  out.emplace_back(std::nullopt);
  return out;
}

}  // namespace

std::optional<std::string> trimmedNonEmpty(std::string_view text) {
  auto trimmed = internal::trimWhiteSpace(text);
  if (trimmed.empty()) return std::nullopt;
  return trimmed;
}

std::optional<std::string> normalizeWebsiteHost(std::string_view candidate) {
  std::string host = internal::asciiLowercased(trimPoints(internal::trimWhiteSpace(candidate)));
  if (startsWith(host, "*.")) host.erase(0, 2);
  if (host.empty() || internal::containsWhiteSpace(host)) return std::nullopt;
  if (host.find_first_of("/:@?#*") != std::string::npos) return std::nullopt;
  if (host.find('.') == std::string::npos || host.front() == '.' || host.back() == '.')
    return std::nullopt;
  auto ascii = asciiHostName(host);
  if (!ascii) return std::nullopt;
  // After the ASCII conversion, so that a full-width "ｗｗｗ." goes too.
  if (startsWith(*ascii, "www.")) ascii->erase(0, 4);
  if (!isHostNameSyntax(*ascii)) return std::nullopt;
  return ascii;
}

std::optional<std::string> normalizeWebsitePath(std::optional<std::string_view> path) {
  if (!path) return std::nullopt;
  std::string text = internal::trimWhiteSpace(*path);
  if (text.empty() || text == "/") return std::nullopt;
  while (text.size() >= 2 && text.back() == '/') text.pop_back();
  if (text.front() != '/' || internal::containsWhiteSpace(text)) return std::nullopt;
  // Empty segments collapse so that a stored rule matches its own address
  // (the candidates of an address never hold an empty segment).
  std::string collapsed;
  for (char c : text) {
    if (c == '/' && !collapsed.empty() && collapsed.back() == '/') continue;
    collapsed += c;
  }
  if (collapsed.size() >= 2 && collapsed.back() == '/') collapsed.pop_back();
  if (collapsed == "/") return std::nullopt;
  return internal::asciiLowercased(collapsed);
}

WebsiteTarget normalizeWebsiteTarget(std::string_view text) {
  const auto trimmed = trimmedNonEmpty(text);
  if (!trimmed) throw BlockRuleValidationError::emptyTarget(BlockTargetType::domain);
  const std::string url =
      trimmed->find("://") != std::string::npos ? *trimmed : "https://" + *trimmed;
  const auto parsed = parseAbsoluteUrl(url);
  const std::string hostCandidate = parsed && parsed->host ? *parsed->host : *trimmed;
  auto host = normalizeWebsiteHost(hostCandidate);
  if (!host) throw BlockRuleValidationError::invalidDomain(std::string(text));
  WebsiteTarget target;
  target.host = std::move(*host);
  if (parsed) target.path = normalizeWebsitePath(std::string_view(parsed->path));
  return target;
}

std::string websiteHost(std::string_view value) {
  return std::string(value.substr(0, std::min(value.find('/'), value.size())));
}

std::optional<std::string> websitePath(std::string_view value) {
  const auto slash = value.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const auto path = value.substr(slash);
  if (path == "/") return std::nullopt;
  return std::string(path);
}

bool isWebsitePathTarget(BlockTargetType type, std::string_view value) {
  return type == BlockTargetType::domain && websitePath(value).has_value();
}

std::vector<BlockTarget> websiteTargetCandidates(std::string_view url) {
  const auto value = normalizeWebsiteTarget(url).value();
  std::vector<BlockTarget> out;
  for (const auto& host : websiteHostSuffixCandidates(websiteHost(value))) {
    for (const auto& path : websitePathPrefixCandidates(websitePath(value))) {
      const auto normalized = normalizeWebsiteTarget(path ? host + *path : host);
      BlockTarget target{BlockTargetType::domain, normalized.value(), std::nullopt};
      if (std::find(out.begin(), out.end(), target) == out.end()) out.push_back(std::move(target));
    }
  }
  return out;
}

}  // namespace kelvra
