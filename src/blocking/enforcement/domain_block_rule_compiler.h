#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvra {

// What the owned hosts block and packet-filter anchor should hold. Built only
// through make(), which normalises, de-duplicates and sorts.
struct DomainBlockDesiredState {
  std::vector<std::string> domains;
  std::vector<std::string> additionalHostnames;  // never also in domains
  double generatedAt = 0;                        // seconds since 1970

  // Throws BlockRuleValidationError at the first entry that does not normalise.
  static DomainBlockDesiredState make(const std::vector<std::string>& domains,
                                      const std::vector<std::string>& additionalHostnames,
                                      double generatedAt);
  static std::string normalizedHostname(std::string_view input);
  static std::vector<std::string> normalizedHostnames(const std::vector<std::string>& inputs);

  friend bool operator==(const DomainBlockDesiredState&, const DomainBlockDesiredState&) = default;
};

struct DomainBlockHostEntry {
  std::string address;
  std::string hostname;
  friend bool operator==(const DomainBlockHostEntry&, const DomainBlockHostEntry&) = default;
  friend auto operator<=>(const DomainBlockHostEntry&, const DomainBlockHostEntry&) = default;
};

// The two lines around one account's block in the hosts file. Every account
// has a block of its own, marked with its user id, so no account's apply can
// touch another's. The unmarked pair was shared by all accounts in earlier
// versions; it is read only to take such a block over once.
struct DomainBlockHostsMarkers {
  std::string begin;
  std::string end;

  static DomainBlockHostsMarkers forOwner(unsigned uid);
  static DomainBlockHostsMarkers forCurrentUser();
  static DomainBlockHostsMarkers legacy();
  friend bool operator==(const DomainBlockHostsMarkers&, const DomainBlockHostsMarkers&) = default;
};

struct DomainBlockCompiledRules {
  DomainBlockDesiredState desiredState;
  std::vector<std::string> hostnames;
  std::vector<DomainBlockHostEntry> hostEntries;
  std::string hostsBlock;
  std::string pfAnchorRules;
  friend bool operator==(const DomainBlockCompiledRules&,
                         const DomainBlockCompiledRules&) = default;
};

inline constexpr std::string_view kDomainBlockAnchorName = "com.vantrell.kelvra";

class DomainBlockRuleCompiler {
 public:
  static const std::vector<std::string>& defaultSubdomainPrefixes();

  DomainBlockRuleCompiler();
  DomainBlockRuleCompiler(std::string ipv4SinkAddress, std::string ipv6SinkAddress,
                          bool includeWWWVariants, bool includeCommonSubdomainVariants,
                          const std::vector<std::string>& commonSubdomainPrefixes);

  const std::string& ipv4SinkAddress() const { return m_ipv4SinkAddress; }
  const std::string& ipv6SinkAddress() const { return m_ipv6SinkAddress; }
  const std::vector<std::string>& commonSubdomainPrefixes() const { return m_prefixes; }
  // The account whose block this compiler renders: the running user unless
  // set otherwise.
  const DomainBlockHostsMarkers& hostsMarkers() const { return m_hostsMarkers; }
  DomainBlockRuleCompiler withHostsMarkers(DomainBlockHostsMarkers markers) const;

  static std::vector<std::string> normalizedSubdomainPrefixes(
      const std::vector<std::string>& prefixes);

  DomainBlockCompiledRules compile(
      const DomainBlockDesiredState& state,
      const std::map<std::string, std::vector<std::string>>& resolvedAddresses = {}) const;

  std::vector<std::string> hostnames(const std::vector<std::string>& domains,
                                     const std::vector<std::string>& additionalHostnames) const;
  std::vector<std::string> subdomainVariants(const std::string& domain) const;
  static std::string renderHostsBlock(const std::vector<DomainBlockHostEntry>& entries,
                                      double generatedAt, const DomainBlockHostsMarkers& markers);
  static std::string renderPFAnchor(
      const std::vector<std::string>& domains,
      const std::map<std::string, std::vector<std::string>>& resolvedAddresses);

 private:
  std::string m_ipv4SinkAddress;
  std::string m_ipv6SinkAddress;
  bool m_includeWWWVariants;
  bool m_includeCommonSubdomainVariants;
  std::vector<std::string> m_prefixes;
  DomainBlockHostsMarkers m_hostsMarkers = DomainBlockHostsMarkers::forCurrentUser();
};

bool isIPAddressLiteral(const std::string& text);

// "2025-01-31T08:15:30Z" (whole seconds) and "2025-01-31T08:15:30.250Z".
std::string iso8601Seconds(double secondsSince1970);
std::string iso8601Milliseconds(double secondsSince1970);
// Accepts both forms above; nothing for anything else.
std::optional<double> parseIso8601(std::string_view text);

}  // namespace kelvra
