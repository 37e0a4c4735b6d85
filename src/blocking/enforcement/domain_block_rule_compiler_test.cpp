#include "blocking/enforcement/domain_block_rule_compiler.h"

#include <gtest/gtest.h>

#include "blocking/block_models.h"

namespace kelvra {
namespace {

TEST(DomainBlockRuleCompiler, NormalisesHostNames) {
  const std::vector<std::string> toExample{"https://WWW.Example.com/path?q=1",
                                           "example.com.",
                                           ".example.com",
                                           "*.example.com",
                                           "  Example.COM \n",
                                           "*.www.example.com",
                                           "https://user@example.com:8443/x",
                                           "http://example.com#frag"};
  for (const auto& input : toExample) {
    EXPECT_EQ(DomainBlockDesiredState::normalizedHostname(input), "example.com") << input;
  }
  EXPECT_EQ(DomainBlockDesiredState::normalizedHostname("www.www.example.com"), "www.example.com");
  EXPECT_EQ(DomainBlockDesiredState::normalizedHostname("192.168.1.10"), "192.168.1.10");
}

TEST(DomainBlockRuleCompiler, RejectsBadHostNamesWithTheInputAsTyped) {
  for (const std::string input :
       {"localhost", "exa mple.com", "*.*.example.com", "[::1]", " a#b.com"}) {
    try {
      DomainBlockDesiredState::normalizedHostname(input);
      ADD_FAILURE() << input;
    } catch (const BlockRuleValidationError& error) {
      EXPECT_EQ(error.kind(), BlockRuleValidationError::Kind::invalidDomain) << input;
      EXPECT_EQ(error.payload(), input);
      EXPECT_EQ(error.errorDescription(), input + " is not a valid domain or website URL.");
    }
  }
  for (const std::string input : {"", "  \n "}) {
    try {
      DomainBlockDesiredState::normalizedHostname(input);
      ADD_FAILURE() << "empty";
    } catch (const BlockRuleValidationError& error) {
      EXPECT_EQ(error.errorDescription(), "A blocking target for Website cannot be empty.");
    }
  }
}

TEST(DomainBlockRuleCompiler, DesiredStateSortsDeduplicatesAndDropsDomainsFromAdditional) {
  const auto state = DomainBlockDesiredState::make({"b.com", "A.com", "https://b.com/x"},
                                                   {"www.a.com", "m.b.com", "c.org", "c.org"}, 42);
  EXPECT_EQ(state.domains, (std::vector<std::string>{"a.com", "b.com"}));
  EXPECT_EQ(state.additionalHostnames, (std::vector<std::string>{"c.org", "m.b.com"}));
  EXPECT_EQ(state.generatedAt, 42);
  EXPECT_THROW(DomainBlockDesiredState::make({"ok.com"}, {"bad"}, 0), BlockRuleValidationError);
}

TEST(DomainBlockRuleCompiler, ExpandsVariantsAndRendersTheHostsBlock) {
  const DomainBlockRuleCompiler compiler;
  const auto state =
      DomainBlockDesiredState::make({"example.com"}, {"m.example.com", "x.org"}, 1700000000);
  const auto rules = compiler.compile(state);
  EXPECT_EQ(rules.hostnames, (std::vector<std::string>{
                                 "amp.example.com", "example.com", "i.example.com", "m.example.com",
                                 "mobile.example.com", "new.example.com", "np.example.com",
                                 "old.example.com", "www.example.com", "x.org"}));
  ASSERT_EQ(rules.hostEntries.size(), 20u);
  EXPECT_EQ(rules.hostEntries[0], (DomainBlockHostEntry{"0.0.0.0", "amp.example.com"}));
  EXPECT_EQ(rules.hostEntries[1], (DomainBlockHostEntry{"::1", "amp.example.com"}));
  EXPECT_TRUE(rules.hostsBlock.starts_with(
      DomainBlockHostsMarkers::forCurrentUser().begin +
      "\n"
      "# Managed by kelvra. Edits inside this block may be overwritten.\n"
      "# Generated at 2023-11-14T22:13:20Z.\n"
      "0.0.0.0\tamp.example.com\n::1\tamp.example.com\n"));
  EXPECT_TRUE(rules.hostsBlock.ends_with("::1\tx.org\n" +
                                         DomainBlockHostsMarkers::forCurrentUser().end + "\n"));
  EXPECT_EQ(compiler.compile(state), rules);

  const auto www = compiler.compile(DomainBlockDesiredState::make({"www.www.example.com"}, {}, 0));
  EXPECT_EQ(std::count(www.hostnames.begin(), www.hostnames.end(), "www.www.example.com"), 0);
  EXPECT_EQ(std::count(www.hostnames.begin(), www.hostnames.end(), "amp.www.example.com"), 1);
  EXPECT_EQ(www.hostnames.size(), 8u);
}

TEST(DomainBlockRuleCompiler, EmptyStateAndAnchor) {
  const auto compiler =
      DomainBlockRuleCompiler().withHostsMarkers(DomainBlockHostsMarkers::forOwner(1000));
  const auto empty = compiler.compile(DomainBlockDesiredState::make({}, {}, 0));
  EXPECT_TRUE(empty.hostnames.empty());
  EXPECT_EQ(empty.hostsBlock,
            "# >>> kelvra domain blocks (uid 1000) >>>\n"
            "# Managed by kelvra. Edits inside this block may be overwritten.\n"
            "# Generated at 1970-01-01T00:00:00Z.\n"
            "# <<< kelvra domain blocks (uid 1000) <<<\n");
  EXPECT_EQ(empty.pfAnchorRules,
            "# kelvra owned pf anchor: com.vantrell.kelvra\n"
            "# Loaded independently with: pfctl -a com.vantrell.kelvra -f <anchor-file>\n"
            "# Hosts entries remain the primary domain-name enforcement path.\n"
            "# No resolved IP addresses supplied; no pf block rules generated.\n");

  const auto state = DomainBlockDesiredState::make({"example.com"}, {}, 0);
  const auto anchored = compiler.compile(state, {{"example.com", {"192.0.2.7", "not-an-ip", "::1"}},
                                                 {"www.example.com", {"10.0.0.1"}}});
  EXPECT_TRUE(anchored.pfAnchorRules.ends_with(
      "table <kelvra_blocked_hosts> persist { 192.0.2.7, ::1 }\n"
      "block drop quick proto { tcp udp } from any to <kelvra_blocked_hosts>\n"
      "block drop quick proto { tcp udp } from <kelvra_blocked_hosts> to any\n"));
}

TEST(DomainBlockRuleCompiler, PrefixNormalisationAndDates) {
  EXPECT_EQ(
      DomainBlockRuleCompiler::normalizedSubdomainPrefixes({" M. ", "a.b", "x y", "", "m", "amp"}),
      (std::vector<std::string>{"amp", "m"}));
  EXPECT_EQ(iso8601Milliseconds(1738311330.25), "2025-01-31T08:15:30.250Z");
  EXPECT_EQ(parseIso8601("2025-01-31T08:15:30.250Z"), 1738311330.25);
  EXPECT_EQ(parseIso8601("2025-01-31T08:15:30Z"), 1738311330.0);
  EXPECT_FALSE(parseIso8601("unknown"));
  EXPECT_TRUE(isIPAddressLiteral("::1"));
  EXPECT_FALSE(isIPAddressLiteral("1.2.3"));
}

}  // namespace
}  // namespace kelvra
