#include "blocking/enforcement/domain_block_reserved_names.h"

#include <gtest/gtest.h>

#include "blocking/enforcement/domain_block_hosts_file.h"
#include "tests/support/temp_dir.h"

namespace kelvra {
namespace {

using Names = std::set<std::string>;
using testing::writeFile;

TEST(DomainBlockReservedNames, NamesMappedOutsideKelvrasBlocks) {
  const auto mine = DomainBlockHostsMarkers::forOwner(1000);
  const auto other = DomainBlockHostsMarkers::forOwner(1001);
  const auto legacy = DomainBlockHostsMarkers::legacy();
  struct Case {
    const char* name;
    std::string hosts;
    Names mapped;
  };
  const Case cases[] = {
      {"every name after the address, without case or comments",
       "127.0.0.1\tlocalhost\n127.0.1.1 Box.Example box # this machine\n"
       "192.168.1.5 nas.local\r\n# 10.0.0.1 old.example\n   \n",
       {"localhost", "box.example", "box", "nas.local"}},
      {"every account's block and the shared block of earlier versions are kelvra's",
       mine.begin + "\n0.0.0.0\tmine.com\n" + mine.end + "\n" + other.begin +
           "\n0.0.0.0\ttheirs.com\n" + other.end + "\n" + legacy.begin + "\n0.0.0.0\told.com\n" +
           legacy.end + "\n10.0.0.2 after.example\n",
       {"after.example"}},
      // A stray begin marker starts no block: the user's lines after it count.
      {"a begin marker without an end",
       "127.0.0.1 localhost\n" + mine.begin + "\n# Managed by kelvra\n10.0.0.1 intranet\n",
       {"localhost", "intranet"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DomainBlockReservedNames::mappedOutsideKelvraBlocks(c.hosts), c.mapped) << c.name;
  }
}

TEST(DomainBlockReservedNames, HostsOfThePackageSources) {
  EXPECT_EQ(DomainBlockReservedNames::packageSourceHosts(
                "deb http://deb.debian.org/debian bookworm main\n"
                "deb [signed-by=/usr/share/keyrings/x.gpg] https://user:pw@Mirror.Example.org:8443/"
                "debian bookworm main\n"
                "# deb http://commented.example/debian bookworm main\n"
                "deb tor+http://onion.example/debian bookworm main # tor\n"
                "deb http://[2001:db8::1]/debian bookworm main\n"
                "Types: deb\nURIs: http://security.debian.org/debian-security "
                "https://second.example/\nSuites: bookworm-security\n"),
            (Names{"deb.debian.org", "mirror.example.org", "onion.example", "security.debian.org",
                   "second.example"}));
}

TEST(DomainBlockReservedNames, ReadsTheComputersNamesAndLeavesThemOut) {
  testing::TempDir root;
  std::filesystem::create_directories(root / "apt/sources.list.d");
  writeFile(root / "hostname", "  Workstation \n");
  writeFile(root / "apt/sources.list", "deb http://deb.debian.org/debian bookworm main\n");
  writeFile(root / "apt/sources.list.d/extra.sources", "URIs: https://extra.example/repo\n");
  writeFile(root / "apt/sources.list.d/ignored.save", "deb http://ignored.example/ x main\n");
  const DomainBlockReservedNameSources sources{root / "hostname", root / "apt"};
  const auto reserved =
      DomainBlockReservedNames::read(sources, std::string("192.168.1.5 nas.local\n"));
  for (const char* name : {"nas.local", "NAS.local", "workstation", "deb.debian.org",
                           "extra.example", "localhost", "app.localhost", "localhost.localdomain",
                           "ip6-loopback"}) {
    EXPECT_TRUE(reserved.contains(name)) << name;
  }
  for (const char* name : {"example.com", "www.nas.local", "ignored.example", "notlocalhost.com"}) {
    EXPECT_FALSE(reserved.contains(name)) << name;
  }

  const auto markers = DomainBlockHostsMarkers::forOwner(1000);
  const auto rules =
      DomainBlockRuleCompiler(
          "0.0.0.0", "::1", /*includeWWWVariants=*/true, /*includeCommonSubdomainVariants=*/false, {})
          .withHostsMarkers(markers)
          .compile(DomainBlockDesiredState::make({"nas.local", "example.com"}, {}, 1700000000));
  std::vector<std::string> skipped;
  const auto kept = reserved.withoutReserved(rules, markers, skipped);
  EXPECT_EQ(skipped, std::vector<std::string>{"nas.local"});
  Names hosts;
  for (const auto& entry : DomainBlockHostsFile::entries(kept.hostsBlock)) hosts.insert(entry.hostname);
  EXPECT_EQ(hosts, (Names{"example.com", "www.example.com", "www.nas.local"}));
  EXPECT_EQ(kept.desiredState, rules.desiredState);  // still asked for, and said so
}

// One form on both sides, as the helper compares: a name spelled with upper
// case or a trailing dot, in a source or asked about, is the same name.
TEST(DomainBlockReservedNames, ComparesNamesInOneForm) {
  testing::TempDir root;
  std::filesystem::create_directories(root / "apt");
  writeFile(root / "hostname", "Box.\n");
  writeFile(root / "apt/sources.list", "deb http://Mirror.Example.org./debian bookworm main\n");
  const auto reserved = DomainBlockReservedNames::read(
      {root / "hostname", root / "apt"}, std::string("192.168.1.7 Printer.LAN.\n10.0.0.1 nas.local\n"));
  for (const char* name : {"printer.lan", "PRINTER.LAN.", "box", "Box.", "mirror.example.org",
                           "mirror.example.org.", "NAS.LOCAL.", "nas.local.", "localhost.",
                           "Dev.Localhost."}) {
    EXPECT_TRUE(reserved.contains(name)) << name;
  }
  // One dot only: what is left is no host name, and the helper refuses it.
  EXPECT_FALSE(reserved.contains("nas.local.."));
  for (const auto& name : reserved.names()) EXPECT_EQ(DomainBlockReservedNames::normalName(name), name);
}

TEST(DomainBlockReservedNames, CountsTheBytesOfOtherAccountsBlocks) {
  const auto mine = DomainBlockHostsMarkers::forOwner(1000);
  const auto other = DomainBlockHostsMarkers::forOwner(1001);
  const std::string theirs = other.begin + "\n0.0.0.0\ttheirs.com\n" + other.end + "\n";
  const std::string hosts = "127.0.0.1 localhost\n" + mine.begin + "\n0.0.0.0\tmine.com\n" +
                            mine.end + "\n" + theirs + "0.0.0.0 stray.com\n" + other.begin + "\n";
  EXPECT_EQ(kelvraBlockBytes(hosts, mine), theirs.size());
  EXPECT_EQ(kelvraBlockBytes(hosts, {}),
            theirs.size() + mine.begin.size() + mine.end.size() + 19);
}

}  // namespace
}  // namespace kelvra
