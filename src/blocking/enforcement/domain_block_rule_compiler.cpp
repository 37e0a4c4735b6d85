#include "blocking/enforcement/domain_block_rule_compiler.h"

#include <arpa/inet.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <unordered_set>

#include "blocking/block_models.h"
#include "blocking/internal/text.h"

namespace kelvra {
namespace {

constexpr std::string_view kSeparators = "/:@?#*";

bool hasSeparator(std::string_view text) {
  return text.find_first_of(kSeparators) != std::string_view::npos;
}

std::string trimDots(std::string text) {
  const auto first = text.find_first_not_of('.');
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of('.');
  return text.substr(first, last - first + 1);
}

bool isSchemeChar(char c, bool first) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  return !first && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.');
}

// The host of an absolute URL as an RFC 3986 reader sees it: nothing when the
// text has no usable scheme and authority, or the authority does not parse.
std::optional<std::string> urlHost(std::string_view url) {
  const auto schemeEnd = url.find("://");
  if (schemeEnd == std::string_view::npos || schemeEnd == 0) return std::nullopt;
  for (std::size_t i = 0; i < schemeEnd; ++i) {
    if (!isSchemeChar(url[i], i == 0)) return std::nullopt;
  }
  std::string_view rest = url.substr(schemeEnd + 3);
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  for (char c : authority) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' || c == '`' ||
        c == '{' || c == '|' || c == '}') {
      return std::nullopt;
    }
  }
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
    authority = authority.substr(at + 1);
  }
  std::string_view host;
  std::string_view portPart;
  if (!authority.empty() && authority.front() == '[') {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = authority.substr(0, close + 1);
    portPart = authority.substr(close + 1);
    if (!portPart.empty() && portPart.front() != ':') return std::nullopt;
  } else {
    const auto colon = authority.find(':');
    host = authority.substr(0, colon);
    if (colon != std::string_view::npos) portPart = authority.substr(colon);
  }
  if (!portPart.empty()) {
    for (char c : portPart.substr(1)) {
      if (c < '0' || c > '9') return std::nullopt;
    }
  }
  if (host.empty()) return std::nullopt;
  return std::string(host);
}

void sortUnique(std::vector<std::string>& values) {
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
}

std::string formatUtc(double seconds, bool milliseconds) {
  double whole = std::floor(seconds);
  int millis = static_cast<int>(std::lround((seconds - whole) * 1000.0));
  if (millis == 1000) {
    whole += 1;
    millis = 0;
  }
  const auto t = static_cast<std::time_t>(whole);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buffer[48];
  if (milliseconds) {
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, millis);
  } else {
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02dZ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  }
  return buffer;
}

}  // namespace

std::string iso8601Seconds(double secondsSince1970) {
  return formatUtc(secondsSince1970, false);
}
std::string iso8601Milliseconds(double secondsSince1970) {
  return formatUtc(secondsSince1970, true);
}

std::optional<double> parseIso8601(std::string_view text) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  int consumed = 0;
  const std::string copy(text);
  if (std::sscanf(copy.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &year, &month, &day, &hour, &minute,
                  &second, &consumed) != 6 ||
      consumed != 19) {
    return std::nullopt;
  }
  std::string_view rest = text.substr(19);
  double fraction = 0;
  if (!rest.empty() && rest.front() == '.') {
    std::size_t i = 1;
    double scale = 0.1;
    while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9') {
      fraction += (rest[i] - '0') * scale;
      scale /= 10;
      ++i;
    }
    if (i == 1) return std::nullopt;
    rest = rest.substr(i);
  }
  if (rest != "Z") return std::nullopt;
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) {
    return std::nullopt;
  }
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  return static_cast<double>(timegm(&tm)) + fraction;
}

std::string DomainBlockDesiredState::normalizedHostname(std::string_view input) {
  const std::string t = internal::trimWhiteSpace(input);
  if (t.empty()) throw BlockRuleValidationError::emptyTarget(BlockTargetType::domain);
  const std::string candidate = t.find("://") != std::string::npos ? t : "https://" + t;
  std::string h = urlHost(candidate).value_or(t);
  h = internal::trimWhiteSpace(h);
  h = trimDots(h);
  h = internal::lowercased(h);
  if (h.starts_with("*.")) h.erase(0, 2);
  if (h.starts_with("www.")) h.erase(0, 4);
  if (h.empty() || internal::containsWhiteSpace(h) || hasSeparator(h) ||
      h.find('.') == std::string::npos || h.front() == '.' || h.back() == '.') {
    throw BlockRuleValidationError::invalidDomain(std::string(input));
  }
  return h;
}

std::vector<std::string> DomainBlockDesiredState::normalizedHostnames(
    const std::vector<std::string>& inputs) {
  std::vector<std::string> result;
  result.reserve(inputs.size());
  for (const auto& input : inputs) result.push_back(normalizedHostname(input));
  sortUnique(result);
  return result;
}

DomainBlockDesiredState DomainBlockDesiredState::make(
    const std::vector<std::string>& domains, const std::vector<std::string>& additionalHostnames,
    double generatedAt) {
  DomainBlockDesiredState state;
  state.generatedAt = generatedAt;
  state.domains = normalizedHostnames(domains);
  const auto additional = normalizedHostnames(additionalHostnames);
  for (const auto& name : additional) {
    if (!std::binary_search(state.domains.begin(), state.domains.end(), name)) {
      state.additionalHostnames.push_back(name);
    }
  }
  return state;
}

const std::vector<std::string>& DomainBlockRuleCompiler::defaultSubdomainPrefixes() {
  static const std::vector<std::string> prefixes{"amp", "i", "m", "mobile", "new", "np", "old"};
  return prefixes;
}

DomainBlockHostsMarkers DomainBlockHostsMarkers::forOwner(unsigned uid) {
  const std::string owner = " (uid " + std::to_string(uid) + ")";
  return {"# >>> kelvra domain blocks" + owner + " >>>",
          "# <<< kelvra domain blocks" + owner + " <<<"};
}

DomainBlockHostsMarkers DomainBlockHostsMarkers::forCurrentUser() {
  return forOwner(::getuid());
}

DomainBlockHostsMarkers DomainBlockHostsMarkers::legacy() {
  return {"# >>> kelvra domain blocks >>>", "# <<< kelvra domain blocks <<<"};
}

DomainBlockRuleCompiler::DomainBlockRuleCompiler()
    : DomainBlockRuleCompiler("0.0.0.0", "::1", true, true, defaultSubdomainPrefixes()) {}

DomainBlockRuleCompiler::DomainBlockRuleCompiler(std::string ipv4SinkAddress,
                                                 std::string ipv6SinkAddress,
                                                 bool includeWWWVariants,
                                                 bool includeCommonSubdomainVariants,
                                                 const std::vector<std::string>& prefixes)
    : m_ipv4SinkAddress(std::move(ipv4SinkAddress)),
      m_ipv6SinkAddress(std::move(ipv6SinkAddress)),
      m_includeWWWVariants(includeWWWVariants),
      m_includeCommonSubdomainVariants(includeCommonSubdomainVariants),
      m_prefixes(normalizedSubdomainPrefixes(prefixes)) {}

DomainBlockRuleCompiler DomainBlockRuleCompiler::withHostsMarkers(
    DomainBlockHostsMarkers markers) const {
  auto copy = *this;
  copy.m_hostsMarkers = std::move(markers);
  return copy;
}

std::vector<std::string> DomainBlockRuleCompiler::normalizedSubdomainPrefixes(
    const std::vector<std::string>& prefixes) {
  std::vector<std::string> result;
  for (const auto& prefix : prefixes) {
    std::string p = internal::lowercased(trimDots(internal::trimWhiteSpace(prefix)));
    if (p.empty() || internal::containsWhiteSpace(p) || hasSeparator(p) ||
        p.find('.') != std::string::npos) {
      continue;
    }
    result.push_back(std::move(p));
  }
  sortUnique(result);
  return result;
}

std::vector<std::string> DomainBlockRuleCompiler::subdomainVariants(
    const std::string& domain) const {
  std::vector<std::string> result;
  for (const auto& prefix : m_prefixes) result.push_back(prefix + "." + domain);
  return result;
}

std::vector<std::string> DomainBlockRuleCompiler::hostnames(
    const std::vector<std::string>& domains,
    const std::vector<std::string>& additionalHostnames) const {
  std::vector<std::string> result;
  for (const auto& domain : domains) {
    result.push_back(domain);
    if (m_includeWWWVariants && !domain.starts_with("www.")) result.push_back("www." + domain);
    if (m_includeCommonSubdomainVariants) {
      for (auto& variant : subdomainVariants(domain)) result.push_back(std::move(variant));
    }
  }
  result.insert(result.end(), additionalHostnames.begin(), additionalHostnames.end());
  sortUnique(result);
  return result;
}

std::string DomainBlockRuleCompiler::renderHostsBlock(
    const std::vector<DomainBlockHostEntry>& entries, double generatedAt,
    const DomainBlockHostsMarkers& markers) {
  std::string text;
  text += markers.begin + "\n";
  text += "# Managed by kelvra. Edits inside this block may be overwritten.\n";
  text += "# Generated at " + iso8601Seconds(generatedAt) + ".\n";
  for (const auto& entry : entries) text += entry.address + "\t" + entry.hostname + "\n";
  text += markers.end + "\n";
  return text;
}

std::string DomainBlockRuleCompiler::renderPFAnchor(
    const std::vector<std::string>& domains,
    const std::map<std::string, std::vector<std::string>>& resolvedAddresses) {
  std::vector<std::string> addresses;
  for (const auto& domain : domains) {
    const auto found = resolvedAddresses.find(domain);
    if (found == resolvedAddresses.end()) continue;
    for (const auto& address : found->second) {
      if (isIPAddressLiteral(address)) addresses.push_back(address);
    }
  }
  sortUnique(addresses);
  std::string text;
  text += "# kelvra owned pf anchor: " + std::string(kDomainBlockAnchorName) + "\n";
  text += "# Loaded independently with: pfctl -a " + std::string(kDomainBlockAnchorName) +
          " -f <anchor-file>\n";
  text += "# Hosts entries remain the primary domain-name enforcement path.\n";
  if (addresses.empty()) {
    text += "# No resolved IP addresses supplied; no pf block rules generated.\n";
    return text;
  }
  text += "table <kelvra_blocked_hosts> persist { ";
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    if (i > 0) text += ", ";
    text += addresses[i];
  }
  text += " }\n";
  text += "block drop quick proto { tcp udp } from any to <kelvra_blocked_hosts>\n";
  text += "block drop quick proto { tcp udp } from <kelvra_blocked_hosts> to any\n";
  return text;
}

DomainBlockCompiledRules DomainBlockRuleCompiler::compile(
    const DomainBlockDesiredState& state,
    const std::map<std::string, std::vector<std::string>>& resolvedAddresses) const {
  DomainBlockCompiledRules rules;
  rules.desiredState = state;
  rules.hostnames = hostnames(state.domains, state.additionalHostnames);
  for (const auto& name : rules.hostnames) {
    rules.hostEntries.push_back({m_ipv4SinkAddress, name});
    rules.hostEntries.push_back({m_ipv6SinkAddress, name});
  }
  rules.hostsBlock = renderHostsBlock(rules.hostEntries, state.generatedAt, m_hostsMarkers);
  rules.pfAnchorRules = renderPFAnchor(state.domains, resolvedAddresses);
  return rules;
}

bool isIPAddressLiteral(const std::string& text) {
  unsigned char buffer[16];
  if (text.find('\0') != std::string::npos) return false;
  return inet_pton(AF_INET, text.c_str(), buffer) == 1 ||
         inet_pton(AF_INET6, text.c_str(), buffer) == 1;
}

}  // namespace kelvra
