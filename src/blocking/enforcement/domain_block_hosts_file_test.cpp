#include "blocking/enforcement/domain_block_hosts_file.h"

#include <gtest/gtest.h>

#include "blocking/enforcement/domain_block_helper.h"

namespace kelvra {
namespace {

namespace H = DomainBlockHostsFile;
using Kind = DomainBlockOwnedHostsBlock::Kind;

const DomainBlockHostsMarkers kMine = DomainBlockHostsMarkers::forOwner(1000);
const std::string kBegin = kMine.begin;
const std::string kEnd = kMine.end;

std::string blockOf(const DomainBlockHostsMarkers& markers, const std::string& host) {
  return markers.begin +
         "\n"
         "# Managed by kelvra. Edits inside this block may be overwritten.\n"
         "# Generated at 2025-01-01T00:00:00Z.\n"
         "0.0.0.0\t" +
         host + "\n::1\t" + host + "\n" + markers.end + "\n";
}

const std::string kBlock = blockOf(kMine, "example.com");

TEST(DomainBlockHostsFile, ReadsTheOwnedBlock) {
  const std::set<DomainBlockHostEntry> two{{"0.0.0.0", "example.com"}, {"::1", "example.com"}};
  struct Case {
    const char* name;
    std::optional<std::string> bytes;
    Kind kind;
  };
  const std::vector<Case> cases{
      {"missing file", std::nullopt, Kind::absent},
      {"no block", std::string("127.0.0.1 localhost\n"), Kind::absent},
      {"one block", "127.0.0.1 localhost\n\n" + kBlock, Kind::entries},
      {"CRLF block",
       "127.0.0.1 localhost\r\n" + kBegin +
           "\r\n0.0.0.0\texample.com\r\n::1 example.com # note\r\n" + kEnd + "\r\n",
       Kind::entries},
      {"two blocks", kBlock + kBlock, Kind::malformed},
      {"begin alone", kBegin + "\n1.1.1.1 a.com\n", Kind::malformed},
      {"end alone", kEnd + "\n", Kind::absent},
      // Blocks of other accounts and the shared block of earlier versions
      // are not this account's.
      {"other accounts only",
       blockOf(DomainBlockHostsMarkers::forOwner(100), "a.org") +
           blockOf(DomainBlockHostsMarkers::forOwner(10000), "b.org") +
           blockOf(DomainBlockHostsMarkers::legacy(), "c.org"),
       Kind::absent},
      {"beside other accounts",
       blockOf(DomainBlockHostsMarkers::forOwner(10000), "a.org") + kBlock +
           blockOf(DomainBlockHostsMarkers::legacy(), "c.org"),
       Kind::entries},
  };
  for (const auto& c : cases) {
    const auto block = H::ownedBlock(c.bytes, kMine);
    EXPECT_EQ(block.kind, c.kind) << c.name;
    if (c.kind == Kind::entries) {
      EXPECT_EQ(block.entries, two) << c.name;
    }
  }
}

TEST(DomainBlockHostsFile, SizeLimitAndEncoding) {
  EXPECT_NO_THROW(H::text(std::string(H::maximumHostsFileSize, 'a')));
  try {
    H::text(std::string(H::maximumHostsFileSize + 1, 'a'));
    ADD_FAILURE();
  } catch (const DomainBlockHelperError& error) {
    EXPECT_EQ(error.errorDescription(),
              "The hosts file is unexpectedly large (2097153 bytes), so kelvra will not modify it "
              "automatically.");
  }
  EXPECT_THROW(H::ownedBlock(std::string("\xff\xfe"), kMine), DomainBlockHelperError);
  EXPECT_THROW(H::replacingOwnedBlock(std::string("a\xc0\xaf"), kBlock, kMine),
               DomainBlockHelperError);
}

TEST(DomainBlockHostsFile, SplicesAroundTheUsersLines) {
  struct Case {
    const char* name;
    std::optional<std::string> before;
    std::string replaced;
    std::string removed;
  };
  const std::string user = "127.0.0.1 localhost\n";
  const std::vector<Case> cases{
      {"missing file", std::nullopt, kBlock, ""},
      {"user line", user, user + "\n" + kBlock, user},
      {"owned block only", kBlock, kBlock, ""},
      {"block in the middle", user + "\n" + kBlock + "\n\n\n::1 ip6-localhost\n  \n\n",
       user + "\n::1 ip6-localhost\n\n" + kBlock, user + "\n::1 ip6-localhost\n"},
      {"stray begin keeps later lines",
       user + kBegin +
           "\n# Managed by kelvra. Edits inside this block may be overwritten.\n10.0.0.1 "
           "intranet\n",
       user + "\n10.0.0.1 intranet\n\n" + kBlock, user + "\n10.0.0.1 intranet\n"},
      {"another account's block stays",
       user + "\n" + blockOf(DomainBlockHostsMarkers::forOwner(1001), "a.org") + "\n" + kBlock,
       user + "\n" + blockOf(DomainBlockHostsMarkers::forOwner(1001), "a.org") + "\n" + kBlock,
       user + "\n" + blockOf(DomainBlockHostsMarkers::forOwner(1001), "a.org")},
      {"crlf user lines", std::string("127.0.0.1 localhost\r\n::1 localhost\r\n"),
       "127.0.0.1 localhost\r\n::1 localhost\n\n" + kBlock,
       "127.0.0.1 localhost\r\n::1 localhost\n"},
  };
  for (const auto& c : cases) {
    const auto replaced = H::replacingOwnedBlock(c.before, kBlock, kMine);
    EXPECT_EQ(replaced, c.replaced) << c.name;
    EXPECT_EQ(H::replacingOwnedBlock(replaced, kBlock, kMine), replaced) << c.name << " (again)";
    EXPECT_EQ(H::removingOwnedBlock(c.before, kMine), c.removed) << c.name;
    EXPECT_EQ(H::ownedBlock(replaced, kMine).kind, Kind::entries) << c.name;
  }
}

}  // namespace
}  // namespace kelvra
