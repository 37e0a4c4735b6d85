#include "blocking/block_target_rules.h"

#include <gtest/gtest.h>

namespace kelvra {
namespace {

struct WebsiteCase {
  const char* input;
  const char* value;  // nullptr: rejected as invalidDomain
};

TEST(BlockTargetRules, WebsiteInputsNormaliseToHostAndPath) {
  const WebsiteCase cases[] = {
      {" WWW.Example.COM/Path/ ", "example.com/path"},
      {"*.example.com", "example.com"},
      {"*.www.example.com", "example.com"},
      {"www.www.example.com", "www.example.com"},
      {".example.com.", "example.com"},
      {"http://example.com", "example.com"},
      {"example.com/", "example.com"},
      {"example.com?x=1", "example.com"},
      {"example.com:8080/a", "example.com/a"},
      {"https://user:pw@Docs.Example.com:443/A/b?x=1#frag", "docs.example.com/a/b"},
      {"example.com/a//b/", "example.com/a/b"},
      {"example.com//", "example.com"},
      {"example.com/%7Euser", "example.com/%7euser"},
      {"bücher.de/Seite", "xn--bcher-kva.de/seite"},
      {"https://example.com/search?q={x}|\"y\"#^frag", "example.com/search"},
      {"https://example.com/a|b/ü", "example.com/a%7cb/%c3%bc"},
      {"https://example.com/a%zz", nullptr},
      {"https://BÜCHER.de", "xn--bcher-kva.de"},
      {"xn--bcher-kva.de", "xn--bcher-kva.de"},
      {"a-b.example.com", "a-b.example.com"},
      {"localhost", nullptr},
      {"https://", nullptr},
      {"exa mple.com", nullptr},
      {"example..com", nullptr},
      {"-example.com", nullptr},
      {"example-.com", nullptr},
      {"ex_ample.com", nullptr},
      {"example.com;rm -rf", nullptr},
      {"example.com\n127.0.0.1 evil.com", nullptr},
      {"ex\"ample.com", nullptr},
      {"exa$mple.com", nullptr},
      {"example.com:abc", nullptr},
      {"xn--zz.com", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    if (c.value) {
      EXPECT_EQ(normalizeWebsiteTarget(c.input).value(), c.value);
    } else {
      try {
        normalizeWebsiteTarget(c.input);
        ADD_FAILURE() << "accepted";
      } catch (const BlockRuleValidationError& error) {
        EXPECT_EQ(error.kind(), BlockRuleValidationError::Kind::invalidDomain);
        EXPECT_EQ(error.errorDescription(),
                  std::string(c.input) + " is not a valid domain or website URL.");
      }
    }
  }
}

TEST(BlockTargetRules, HostLengthLimits) {
  const std::string label63(63, 'a');
  const std::string label64(64, 'a');
  EXPECT_TRUE(normalizeWebsiteHost(label63 + ".com"));
  EXPECT_FALSE(normalizeWebsiteHost(label64 + ".com"));
  std::string longHost;
  while (longHost.size() + 64 <= 253) longHost += label63 + ".";
  longHost += "com";  // <= 253
  ASSERT_LE(longHost.size(), 253u);
  EXPECT_TRUE(normalizeWebsiteHost(longHost));
  EXPECT_FALSE(normalizeWebsiteHost(std::string(250, 'b') + ".com"));
}

TEST(BlockTargetRules, BlankWebsiteIsEmptyTarget) {
  try {
    normalizeWebsiteTarget(" \t\n");
    FAIL();
  } catch (const BlockRuleValidationError& error) {
    EXPECT_EQ(error.kind(), BlockRuleValidationError::Kind::emptyTarget);
    EXPECT_STREQ(error.what(), "A blocking target for Website cannot be empty.");
  }
}

TEST(BlockTargetRules, HostAndPathOfValues) {
  EXPECT_EQ(websiteHost("example.com/a/b"), "example.com");
  EXPECT_EQ(websiteHost("example.com"), "example.com");
  EXPECT_EQ(websiteHost("/a"), "");
  EXPECT_EQ(websitePath("example.com/a/b"), "/a/b");
  EXPECT_EQ(websitePath("example.com/"), std::nullopt);
  EXPECT_EQ(websitePath("example.com"), std::nullopt);
  EXPECT_TRUE(isWebsitePathTarget(BlockTargetType::domain, "example.com/news"));
  EXPECT_FALSE(isWebsitePathTarget(BlockTargetType::domain, "example.com/"));
  EXPECT_FALSE(isWebsitePathTarget(BlockTargetType::app, "a/b"));
}

std::vector<std::string> candidateValues(const char* url) {
  std::vector<std::string> out;
  for (const auto& target : websiteTargetCandidates(url)) {
    EXPECT_EQ(target.type, BlockTargetType::domain);
    EXPECT_FALSE(target.displayName);
    out.push_back(target.value);
  }
  return out;
}

TEST(BlockTargetRules, CandidatesMostSpecificFirst) {
  using V = std::vector<std::string>;
  EXPECT_EQ(candidateValues("example.com"), V{"example.com"});
  EXPECT_EQ(candidateValues("a.b.example.com/x"),
            (V{"a.b.example.com/x", "a.b.example.com", "b.example.com/x", "b.example.com",
               "example.com/x", "example.com"}));
  EXPECT_EQ(candidateValues("https://Docs.Shop.Example.com/A/b?x=1"),
            (V{"docs.shop.example.com/a/b", "docs.shop.example.com/a", "docs.shop.example.com",
               "shop.example.com/a/b", "shop.example.com/a", "shop.example.com", "example.com/a/b",
               "example.com/a", "example.com"}));
  // A rule stored for a path with an empty segment matches its own address.
  const auto stored = normalizeWebsiteTarget("example.com/a//b/").value();
  const auto candidates = candidateValues("https://example.com/a//b/");
  EXPECT_EQ(candidates.front(), stored);
  EXPECT_THROW(websiteTargetCandidates("localhost/x"), BlockRuleValidationError);
}

TEST(BlockTargetRules, TrimmedNonEmpty) {
  EXPECT_EQ(trimmedNonEmpty("  a b \n"), "a b");
  EXPECT_EQ(trimmedNonEmpty("\u00a0\u2003x\u2028"), "x");
  EXPECT_EQ(trimmedNonEmpty(" \t\r\n"), std::nullopt);
}

}  // namespace
}  // namespace kelvra
