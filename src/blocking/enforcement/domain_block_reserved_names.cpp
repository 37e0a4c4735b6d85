#include "blocking/enforcement/domain_block_reserved_names.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <system_error>

#include "blocking/enforcement/privileged_domain_block_helper_client.h"
#include "blocking/internal/text.h"

namespace kelvra {
namespace {

constexpr std::string_view kAnyBlockBegin = "# >>> kelvra domain blocks";
constexpr std::string_view kAnyBlockEnd = "# <<< kelvra domain blocks";

using internal::asciiLowercased;

// As awk splits fields: the root helper reads the same files with awk.
bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

// Visits each line without its line feed (and a carriage return before it),
// with its length in the text, line feed included.
template <typename Visit>
void forEachLine(std::string_view text, Visit visit) {
  for (std::size_t start = 0; start < text.size();) {
    const auto end = std::min(text.find('\n', start), text.size());
    auto line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const auto next = end < text.size() ? end + 1 : end;
    visit(line, next - start);
    start = next;
  }
}

std::string_view withoutComment(std::string_view line) {
  return line.substr(0, std::min(line.find('#'), line.size()));
}

// The names a hosts line maps: every field after the address.
void addMappedNames(std::string_view line, std::set<std::string>& names) {
  line = withoutComment(line);
  bool first = true;
  for (std::size_t i = 0; i < line.size();) {
    while (i < line.size() && isBlank(line[i])) ++i;
    const auto start = i;
    while (i < line.size() && !isBlank(line[i])) ++i;
    if (i == start) break;
    if (!first) {
      if (auto name = DomainBlockReservedNames::normalName(line.substr(start, i - start));
          !name.empty())
        names.insert(std::move(name));
    }
    first = false;
  }
}

bool isSchemeCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '.' || c == '-';
}

bool isLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::optional<std::string> readIfPresent(const std::filesystem::path& path) {
  try {
    return readWholeFileIfPresent(path);
  } catch (const std::system_error&) {
    return std::nullopt;
  }
}

}  // namespace

DomainBlockReservedNames::DomainBlockReservedNames(std::set<std::string> names) {
  for (const auto& name : names) {
    if (auto normal = normalName(name); !normal.empty()) m_names.insert(std::move(normal));
  }
}

std::string DomainBlockReservedNames::normalName(std::string_view name) {
  auto normal = asciiLowercased(name);
  if (!normal.empty() && normal.back() == '.') normal.pop_back();
  return normal;
}

std::set<std::string> DomainBlockReservedNames::mappedOutsideKelvraBlocks(
    std::string_view hostsText) {
  std::set<std::string> names;
  bool inside = false;
  std::vector<std::string_view> pending;
  forEachLine(hostsText, [&](std::string_view line, std::size_t) {
    if (!inside) {
      if (line.starts_with(kAnyBlockBegin)) {
        inside = true;
        pending.clear();
        return;
      }
      addMappedNames(line, names);
      return;
    }
    if (line.starts_with(kAnyBlockEnd)) {
      inside = false;
      pending.clear();
      return;
    }
    pending.push_back(line);
  });
  // A begin marker without an end: what follows it is the user's.
  for (const auto line : pending) addMappedNames(line, names);
  return names;
}

std::set<std::string> DomainBlockReservedNames::packageSourceHosts(std::string_view sourcesText) {
  std::set<std::string> hosts;
  forEachLine(sourcesText, [&](std::string_view line, std::size_t) {
    line = withoutComment(line);
    for (auto at = line.find("://"); at != std::string_view::npos; at = line.find("://", at + 3)) {
      auto schemeStart = at;
      while (schemeStart > 0 && isSchemeCharacter(line[schemeStart - 1])) --schemeStart;
      while (schemeStart < at && !isLetter(line[schemeStart])) ++schemeStart;
      if (schemeStart == at) continue;
      const auto start = at + 3;
      auto end = start;
      while (end < line.size() && line[end] != '/' && !isBlank(line[end]) && line[end] != '"' &&
             line[end] != '\'') {
        ++end;
      }
      auto host = line.substr(start, end - start);
      if (const auto user = host.rfind('@'); user != std::string_view::npos)
        host.remove_prefix(user + 1);
      if (host.empty() || host.front() == '[') continue;
      host = host.substr(0, std::min(host.find(':'), host.size()));
      if (auto name = normalName(host); !name.empty()) hosts.insert(std::move(name));
    }
  });
  return hosts;
}

bool DomainBlockReservedNames::isLocalhost(std::string_view name) {
  const auto lowered = normalName(name);
  const std::string_view n = lowered;
  return n == "localhost" || n.ends_with(".localhost") || n.starts_with("localhost.") ||
         n == "localhost6" || n.starts_with("localhost6.") || n == "ip6-localhost" ||
         n == "ip6-loopback";
}

DomainBlockReservedNames DomainBlockReservedNames::read(
    const DomainBlockReservedNameSources& sources, const std::optional<std::string>& hostsBytes) {
  std::set<std::string> names;
  if (hostsBytes) names = mappedOutsideKelvraBlocks(*hostsBytes);
  char hostname[HOST_NAME_MAX + 1] = {};
  if (::gethostname(hostname, sizeof hostname - 1) == 0 && hostname[0] != '\0')
    names.insert(hostname);
  if (const auto file = readIfPresent(sources.hostnamePath)) {
    const std::string_view text = *file;
    auto line = text.substr(0, std::min(text.find('\n'), text.size()));
    while (!line.empty() && isBlank(line.back())) line.remove_suffix(1);
    while (!line.empty() && isBlank(line.front())) line.remove_prefix(1);
    if (!line.empty()) names.insert(std::string(line));
  }
  std::vector<std::filesystem::path> lists{sources.packageSourcesDirectory / "sources.list"};
  std::error_code error;
  for (std::filesystem::directory_iterator it(sources.packageSourcesDirectory / "sources.list.d",
                                              error),
       end;
       !error && it != end; it.increment(error)) {
    const auto extension = it->path().extension();
    if (extension == ".list" || extension == ".sources") lists.push_back(it->path());
  }
  for (const auto& list : lists) {
    if (const auto text = readIfPresent(list)) names.merge(packageSourceHosts(*text));
  }
  return DomainBlockReservedNames(std::move(names));
}

bool DomainBlockReservedNames::contains(std::string_view hostname) const {
  return isLocalhost(hostname) || m_names.contains(normalName(hostname));
}

DomainBlockCompiledRules DomainBlockReservedNames::withoutReserved(
    const DomainBlockCompiledRules& rules, const DomainBlockHostsMarkers& markers,
    std::vector<std::string>& skipped) const {
  DomainBlockCompiledRules kept = rules;
  std::set<std::string> left;
  kept.hostEntries.clear();
  for (const auto& entry : rules.hostEntries) {
    if (contains(entry.hostname)) {
      left.insert(entry.hostname);
    } else {
      kept.hostEntries.push_back(entry);
    }
  }
  std::erase_if(kept.hostnames, [this](const std::string& name) { return contains(name); });
  skipped.assign(left.begin(), left.end());
  if (!left.empty()) {
    kept.hostsBlock = DomainBlockRuleCompiler::renderHostsBlock(
        kept.hostEntries, rules.desiredState.generatedAt, markers);
  }
  return kept;
}

std::size_t kelvraBlockBytes(std::string_view hostsText, const DomainBlockHostsMarkers& except) {
  std::size_t total = 0;
  std::size_t block = 0;
  bool inside = false;
  bool own = false;
  forEachLine(hostsText, [&](std::string_view line, std::size_t length) {
    if (!inside) {
      if (line.starts_with(kAnyBlockBegin)) {
        inside = true;
        own = line == except.begin;
        block = length;
      }
      return;
    }
    block += length;
    if (line.starts_with(kAnyBlockEnd)) {
      inside = false;
      if (!own) total += block;
    }
  });
  return total;
}

}  // namespace kelvra
