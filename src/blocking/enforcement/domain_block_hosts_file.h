#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "blocking/enforcement/domain_block_rule_compiler.h"

namespace kelvra {

// What a hosts file holds of the owned block.
struct DomainBlockOwnedHostsBlock {
  enum class Kind { absent, entries, malformed };
  Kind kind = Kind::absent;
  std::set<DomainBlockHostEntry> entries;  // for Kind::entries

  friend bool operator==(const DomainBlockOwnedHostsBlock&,
                         const DomainBlockOwnedHostsBlock&) = default;
};

// Pure text operations on a hosts file's bytes around the owned block (the
// one between the given account's markers); the user's lines and other
// accounts' blocks always stay. Bytes are std::nullopt when the file is
// missing. Failures are DomainBlockHelperError (too large, not UTF-8).
namespace DomainBlockHostsFile {

inline constexpr std::size_t maximumHostsFileSize = 2097152;

std::string text(const std::optional<std::string>& bytes);
DomainBlockOwnedHostsBlock ownedBlock(const std::optional<std::string>& bytes,
                                      const DomainBlockHostsMarkers& markers);
std::set<DomainBlockHostEntry> entries(std::string_view blockBody);
std::string removingOwnedBlock(const std::optional<std::string>& bytes,
                               const DomainBlockHostsMarkers& markers);
std::string replacingOwnedBlock(const std::optional<std::string>& bytes, std::string_view block,
                                const DomainBlockHostsMarkers& markers);
std::string trimmingTrailingWhitespace(std::string_view text);

bool isValidUtf8(std::string_view bytes);

// Whether the hosts file must be rewritten so its owned block holds exactly
// `wanted` (or disappears, with `removeAll`). Only entries count: a block
// that differs in its generated-at line alone stays.
bool ownedBlockNeedsRewrite(const DomainBlockOwnedHostsBlock& owned,
                            const std::vector<DomainBlockHostEntry>& wanted, bool removeAll);

}  // namespace DomainBlockHostsFile
}  // namespace kelvra
