#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "blocking/enforcement/domain_block_rule_compiler.h"

namespace kelvra {

// Where this computer's own names are read from (the hosts file's bytes are
// handed over by the caller, who reads them once for the whole apply).
struct DomainBlockReservedNameSources {
  std::filesystem::path hostnamePath = "/etc/hostname";
  // apt's sources.list and sources.list.d/*.list and *.sources.
  std::filesystem::path packageSourcesDirectory = "/etc/apt";
};

// Names a website block never sends to the sink. The hosts file serves every
// account and root alike, so a name this computer uses itself would stop
// working for all of them: every name that a hosts line outside kelvra's
// blocks maps (nas.local, the machine's own name; any account's block and the
// shared block of earlier versions are kelvra's), localhost and the names
// under it, this computer's host name, and the hosts of its package sources
// (the distribution's mirror). Names are compared in one form on both sides
// (normalName). The root helper applies the same rule to what it is asked to
// write (domain-block-helper.sh.in).
class DomainBlockReservedNames {
 public:
  DomainBlockReservedNames() = default;
  explicit DomainBlockReservedNames(std::set<std::string> names);

  // Reads the sources; the hosts file's bytes as already read (none: no
  // file). A source that cannot be read adds nothing.
  static DomainBlockReservedNames read(const DomainBlockReservedNameSources& sources,
                                       const std::optional<std::string>& hostsBytes);
  // The names mapped by hosts lines outside every kelvra block, lower-cased.
  // A begin marker without an end marker after it starts no block.
  static std::set<std::string> mappedOutsideKelvraBlocks(std::string_view hostsText);
  // The host of every address in apt sources text (one-line and deb822
  // forms), lower-cased, comments left out.
  static std::set<std::string> packageSourceHosts(std::string_view sourcesText);
  static bool isLocalhost(std::string_view name);
  // The form names are compared in, as the root helper compares them: ASCII
  // letters lower-cased and one trailing dot removed ("NAS.local." is
  // "nas.local"). Website targets are already in this form, internationalised
  // names in their ASCII (punycode) spelling; the helper takes no other.
  static std::string normalName(std::string_view name);

  bool contains(std::string_view hostname) const;
  const std::set<std::string>& names() const { return m_names; }

  // The rules without the host entries of reserved names, the hosts block
  // rendered again under `markers`; the names left out go to `skipped`,
  // sorted and each once.
  DomainBlockCompiledRules withoutReserved(const DomainBlockCompiledRules& rules,
                                           const DomainBlockHostsMarkers& markers,
                                           std::vector<std::string>& skipped) const;

 private:
  std::set<std::string> m_names;
};

// How much of the shared hosts file website blocks may take, so no account
// can fill it past what every account's helper and application will read
// (DomainBlockHostsFile::maximumHostsFileSize): one account's block, and all
// kelvra blocks of all accounts together. The root helper holds the same
// bounds.
inline constexpr std::size_t kMaximumAccountHostsBlockBytes = 262144;
inline constexpr std::size_t kMaximumKelvraHostsBytes = 1048576;

// The bytes of every kelvra block in a hosts file, markers included, but for
// the one under `except`'s markers.
std::size_t kelvraBlockBytes(std::string_view hostsText, const DomainBlockHostsMarkers& except);

}  // namespace kelvra
