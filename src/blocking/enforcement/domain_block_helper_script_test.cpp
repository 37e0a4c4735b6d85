#include "blocking/enforcement/domain_block_helper_script.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <set>
#include <thread>

#include "blocking/enforcement/domain_block_hosts_file.h"
#include "blocking/enforcement/domain_block_reserved_names.h"
#include "blocking/enforcement/helper_test_world.h"
#include "blocking/enforcement/privileged_domain_block_helper_client.h"

namespace kelvra {
namespace {

using testing::HelperTestWorld;
using testing::readFile;
using testing::writeFile;
namespace fs = std::filesystem;

class DomainBlockHelperScript : public ::testing::Test {
 protected:
  HelperTestWorld world;
  DomainBlockRuleCompiler compiler;
  std::unique_ptr<PrivilegedDomainBlockHelperClient> client;

  void SetUp() override {
    world.install();
    client = std::make_unique<PrivilegedDomainBlockHelperClient>(
        world.paths, world.configuration, "1.0", Clock::system(), [](double) {});
  }

  void request(const std::string& id, const std::vector<std::string>& domains, bool clear = false,
               bool managePF = true) {
    const auto rules = compiler.compile(DomainBlockDesiredState::make(domains, {}, 1700000000));
    client->writeRequest(id, rules, clear, managePF);
  }
  fs::path state(const std::string& name) const {
    return world.configuration.stateDirectory / name;
  }
  std::string log() const {
    return fs::exists(world.root / "helper.log") ? readFile(world.root / "helper.log")
                                                 : std::string();
  }
};

// Whether a status says the request failed with `message`.
bool hasError(const std::string& status, const std::string& message) {
  return status.find("\nresult=error\n") != std::string::npos &&
         status.find("\nlastErrorDescription=" + message + "\n") != std::string::npos;
}

// The entries of one account's block in a hosts file's text.
std::set<std::string> blockedBy(const std::string& hosts, const DomainBlockHostsMarkers& markers) {
  std::set<std::string> names;
  for (const auto& entry : DomainBlockHostsFile::ownedBlock(hosts, markers).entries)
    names.insert(entry.hostname);
  return names;
}

TEST_F(DomainBlockHelperScript, AppliesAValidRequestOnceAndKeepsUserLines) {
  writeFile(world.paths.hostsPath, "127.0.0.1 localhost\n::1 localhost\n");
  ::chmod(world.paths.hostsPath.c_str(), 0640);
  request("AAAA-1111", {"example.com"});
  ASSERT_EQ(world.runHelper(), 0) << readFile(world.root / "helper.log");

  const auto rules =
      compiler.compile(DomainBlockDesiredState::make({"example.com"}, {}, 1700000000));
  EXPECT_EQ(readFile(world.paths.hostsPath),
            "127.0.0.1 localhost\n::1 localhost\n\n" + rules.hostsBlock);
  EXPECT_EQ(testing::permissionsOf(world.paths.hostsPath), 0640u);
  EXPECT_EQ(readFile(world.paths.pfAnchorPath), rules.pfAnchorRules);
  EXPECT_EQ(world.status(),
            "requestID=AAAA-1111\nresult=ok\nhelperVersion=5\nappVersion=1.0\n"
            "generatedAt=2023-11-14T22:13:20.000Z\nactiveDomains=example.com\nchangedHosts=true\n"
            "changedPFAnchor=true\nlastErrorDescription=\nskippedDomains=\n");
  EXPECT_EQ(testing::permissionsOf(world.configuration.statusDirectory / "status.env"), 0644u);
  EXPECT_EQ(world.flushCount(), 1);

  ASSERT_EQ(world.runHelper(), 0);
  EXPECT_NE(world.status().find("changedHosts=false\nchangedPFAnchor=false\n"), std::string::npos);
  EXPECT_EQ(world.flushCount(), 1);

  // Cleared: the file is as it was before, separator line included.
  request("BBBB", {}, /*clear=*/true, /*managePF=*/false);
  ASSERT_EQ(world.runHelper(), 0);
  EXPECT_EQ(readFile(world.paths.hostsPath), "127.0.0.1 localhost\n::1 localhost\n");
  EXPECT_EQ(readFile(world.paths.pfAnchorPath), rules.pfAnchorRules);
  EXPECT_TRUE(fs::is_empty(world.root / "tmp"));
}

TEST_F(DomainBlockHelperScript, StrayBeginMarkerLosesOnlyItself) {
  writeFile(world.paths.hostsPath,
            "127.0.0.1 localhost\n" + world.paths.hostsMarkers.begin +
                "\n# Managed by kelvra. Edits inside this block may be overwritten.\n"
                "10.0.0.1 intranet\n");
  request("C1", {"example.com"});
  ASSERT_EQ(world.runHelper(), 0);
  const auto hosts = readFile(world.paths.hostsPath);
  EXPECT_TRUE(hosts.starts_with("127.0.0.1 localhost\n10.0.0.1 intranet\n\n" +
                                world.paths.hostsMarkers.begin))
      << hosts;
}

TEST_F(DomainBlockHelperScript, RefusesBadStagedBlocks) {
  const std::string original = "127.0.0.1 localhost\n";
  const std::string managed = "# Managed by kelvra. Edits inside this block may be overwritten.\n";
  const std::string head = world.paths.hostsMarkers.begin + "\n" + managed;
  const std::string tail = world.paths.hostsMarkers.end + "\n";
  const auto other = DomainBlockHostsMarkers::forOwner(::getuid() + 1);
  const auto legacy = DomainBlockHostsMarkers::legacy();
  const std::vector<std::pair<std::string, std::string>> badHosts{
      {"another account's markers",
       other.begin + "\n" + managed + "0.0.0.0\tok.com\n" + other.end + "\n"},
      {"the shared markers of earlier versions", legacy.begin + "\n" + managed + legacy.end + "\n"},
      {"another account's block inside", head + other.begin + "\n" + other.end + "\n" + tail},
      {"underscore", head + "0.0.0.0\tbad_host.com\n" + tail},
      {"shell text", head + "0.0.0.0\t$(touch pwned).com\n" + tail},
      {"line before", "x\n" + head + tail},
      {"line after", head + tail + "1.2.3.4 evil.com\n"},
      {"empty line", head + "\n" + tail},
      {"second pair", head + tail + head + tail},
      {"other address", head + "1.2.3.4\tevil.com\n" + tail},
      {"crlf", head + "0.0.0.0\tok.com\r\n" + tail},
      // No host name, even with its one trailing dot removed.
      {"two trailing dots", head + "0.0.0.0\tnas.local..\n" + tail},
      {"an empty label", head + "0.0.0.0\tnas..local\n" + tail},
      {"a leading dot", head + "0.0.0.0\t.nas.local\n" + tail},
      {"a dot alone", head + "0.0.0.0\t.\n" + tail},
      // A label never begins or ends with a hyphen.
      {"a hyphen alone", head + "0.0.0.0\t-\n" + tail},
      {"an option", head + "0.0.0.0\t--help\n" + tail},
      {"a label ending with a hyphen", head + "0.0.0.0\tbad-.example.com\n" + tail},
      {"a label beginning with a hyphen", head + "::1\tnas.-local\n" + tail},
  };
  for (const auto& [name, block] : badHosts) {
    writeFile(world.paths.hostsPath, original);
    request("D1", {"example.com"});
    writeFile(state("hosts-block"), block);
    EXPECT_EQ(world.runHelper(), 1) << name;
    EXPECT_EQ(readFile(world.paths.hostsPath), original) << name;
    EXPECT_NE(world.status().find("result=error\n"), std::string::npos) << name;
    EXPECT_TRUE(
        hasError(world.status(), "Staged hosts block failed validation."))
        << name;
  }
  EXPECT_FALSE(fs::exists(world.root / "pwned"));
  // Hyphens inside a label are a host name's own.
  writeFile(world.paths.hostsPath, original);
  request("D2", {"example.com"}, false, /*managePF=*/false);
  writeFile(state("hosts-block"), head + "0.0.0.0\tmy-site.x-1.example\n::1\txn--bcher-kva.example.\n" + tail);
  EXPECT_EQ(world.runHelper(), 0) << world.status();

  request("E1", {"example.com"});
  writeFile(state("pf-anchor"), "pass in all\n");
  EXPECT_EQ(world.runHelper(), 1);
  EXPECT_TRUE(
      hasError(world.status(), "Staged pf anchor failed validation."));

  request("E2", {"example.com"}, false, /*managePF=*/false);
  writeFile(state("pf-anchor"), "pass in all\n");
  EXPECT_EQ(world.runHelper(), 0);
  EXPECT_FALSE(fs::exists(world.paths.pfAnchorPath));

  request("E3", {"example.com"});
  fs::remove(state("hosts-block"));
  EXPECT_EQ(world.runHelper(), 1);
  EXPECT_TRUE(hasError(world.status(), "Missing staged hosts block."));
}

// A block in the hosts file holds for every account and for root: whatever
// a request asks, the helper never sends a name this computer uses itself
// to the sink, and says which it left out.
TEST_F(DomainBlockHelperScript, NeverBlocksANameThisComputerUsesItself) {
  const auto other = DomainBlockHostsMarkers::forOwner(::getuid() + 1);
  const std::string hosts = "127.0.0.1 localhost\n127.0.1.1 box.example box\n"
                            "192.168.1.5 NAS.local # the NAS\n192.168.1.9 printer.lan.\n" +
                            other.begin + "\n0.0.0.0\ttheirs.com\n" + other.end + "\n";
  writeFile(world.paths.hostsPath, hosts);
  writeFile(world.paths.hostnamePath, "Workstation\n");
  fs::create_directories(world.paths.packageSourcesDirectory / "sources.list.d");
  writeFile(world.paths.packageSourcesDirectory / "sources.list",
            "deb http://deb.debian.org/debian bookworm main\n"
            "# deb http://commented.example/debian bookworm main\n");
  writeFile(world.paths.packageSourcesDirectory / "sources.list.d/extra.sources",
            "Types: deb\nURIs: https://user@Mirror.Example.org:8443/debian\n");

  request("R1", {"example.com"});
  // Written by hand: the helper must not count on the application's care.
  const auto& m = world.paths.hostsMarkers;
  std::string block = m.begin + "\n# Managed by kelvra. Edits inside this block may be overwritten.\n";
  // Every machine name in the spellings a resolver takes for it too: a
  // trailing dot, upper case; an entry that is kept is written in one form.
  for (const char* name : {"example.com", "nas.local", "box", "theirs.com", "deb.debian.org",
                           "mirror.example.org", "workstation", "localhost", "app.localhost",
                           "commented.example", "printer.lan", "NAS.local.", "nas.LOCAL", "Box.",
                           "Deb.Debian.Org.", "mirror.example.org.", "WORKSTATION.", "localhost.",
                           "App.Localhost.", "PRINTER.LAN.", "printer.lan.", "Example.COM.",
                           "commented.example."}) {
    block += std::string("0.0.0.0\t") + name + "\n::1\t" + name + "\n";
  }
  writeFile(state("hosts-block"), block + m.end + "\n");
  ASSERT_EQ(world.runHelper(), 0) << log();

  const auto after = readFile(world.paths.hostsPath);
  EXPECT_TRUE(after.starts_with(hosts)) << after;
  EXPECT_EQ(blockedBy(after, m),
            (std::set<std::string>{"example.com", "theirs.com", "commented.example"}));
  EXPECT_NE(world.status().find("\nresult=ok\n"), std::string::npos);
  EXPECT_NE(world.status().find("\nskippedDomains=app.localhost,box,deb.debian.org,localhost,"
                                "mirror.example.org,nas.local,printer.lan,workstation\n"),
            std::string::npos)
      << world.status();
  const auto written = after.substr(after.find(m.begin));
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 2 + 2 * 3 + 1) << written;
  EXPECT_NE(log().find("left out names this computer uses itself"), std::string::npos);

  // The application leaves out the same names by the same rule.
  const auto reserved = DomainBlockReservedNames::read(
      {world.paths.hostnamePath, world.paths.packageSourcesDirectory},
      after);
  for (const char* name : {"nas.local", "box", "deb.debian.org", "mirror.example.org",
                           "workstation", "app.localhost", "printer.lan", "NAS.local.", "Box."}) {
    EXPECT_TRUE(reserved.contains(name)) << name;
  }
  for (const char* name : {"example.com", "theirs.com", "commented.example"}) {
    EXPECT_FALSE(reserved.contains(name)) << name;
  }
}

// No account can fill the shared hosts file: one account's block, all
// kelvra blocks together and the file itself stay under their bounds, and
// clearing always goes through.
TEST_F(DomainBlockHelperScript, KeepsTheSharedHostsFileWithinBounds) {
  const auto& m = world.paths.hostsMarkers;
  const auto blockOf = [](const DomainBlockHostsMarkers& markers, const std::string& prefix,
                          std::size_t bytes) {
    std::string block = markers.begin + "\n";
    for (int i = 0; block.size() < bytes; ++i)
      block += "0.0.0.0\t" + prefix + std::to_string(i) + ".example.com\n";
    return block + markers.end + "\n";
  };
  const std::string user = "127.0.0.1 localhost\n";
  struct Case {
    const char* name;
    std::string hosts;
    std::size_t ours;
    const char* message;
  };
  std::string others;
  for (unsigned i = 1; i <= 4; ++i)
    others += blockOf(DomainBlockHostsMarkers::forOwner(::getuid() + i), "o" + std::to_string(i) + "-", 240000);
  std::string userLines = user;
  while (userLines.size() < 2000000) userLines += "10.1.2.3 a-long-name-of-the-local-network.lan\n";
  const Case cases[] = {
      {"one account", user, 300000,
       " KiB of the hosts file, more than the 256 KiB one account may use: switch some website "
       "blocks off."},
      {"all accounts together", user + others, 150000,
       "The website blocks of all accounts on this computer would need more than 1024 KiB of the "
       "hosts file: switch some website blocks off."},
      {"the file", userLines, 100000,
       "The hosts file would grow past 2048 KiB, more than kelvra reads: switch some website "
       "blocks off."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(world.paths.hostsPath, c.hosts);
    request("S1", {"example.com"});
    writeFile(state("hosts-block"), blockOf(m, "mine-", c.ours));
    EXPECT_EQ(world.runHelper(), 1);
    EXPECT_EQ(readFile(world.paths.hostsPath), c.hosts);
    EXPECT_NE(world.status().find("\nresult=error\n"), std::string::npos);
    EXPECT_NE(world.status().find(c.message), std::string::npos) << world.status();
    // Within bounds it goes through; clearing always does.
    writeFile(state("hosts-block"), blockOf(m, "mine-", 1000));
    EXPECT_EQ(world.runHelper(), 0) << log();
    request("S2", {}, /*clear=*/true);
    EXPECT_EQ(world.runHelper(), 0) << log();
    EXPECT_EQ(readFile(world.paths.hostsPath), c.hosts);
  }
}

TEST_F(DomainBlockHelperScript, StatusLinesCannotBeForged) {
  request("F1", {"example.com"});
  writeFile(state("request-id"), "F1;rm -rf /\nresult=ok\n");
  writeFile(state("app-version"), "1.0\nresult=ok\nlastErrorDescription=fake\n");
  writeFile(state("generated-at"), "2025=01\nhelperVersion=9\n");
  writeFile(state("active-domains"), "example.com\nx=y\nrequestID=forged\nbad domain.com\n");
  ASSERT_EQ(world.runHelper(), 0);
  EXPECT_EQ(world.status(),
            "requestID=F1rm-rf\nresult=ok\nhelperVersion=5\nappVersion=1.0\n"
            "generatedAt=202501\nactiveDomains=example.com\nchangedHosts=true\n"
            "changedPFAnchor=true\nlastErrorDescription=\nskippedDomains=\n");
}

TEST_F(DomainBlockHelperScript, NothingRequestedNoStatus) {
  EXPECT_EQ(world.runHelper(), 0);
  EXPECT_FALSE(world.hasStatus());
  EXPECT_EQ(world.runHelper((world.root / "missing").string()), 0);
  EXPECT_FALSE(world.hasStatus());
}

// Every request file is opened without following links or blocking and
// checked on the open descriptor: whatever is not a plain file of the
// requesting user is left out, with the reason in the log, and cannot hang
// the helper or pass it other content.
TEST_F(DomainBlockHelperScript, RefusesRequestFilesThatAreNotPlainFilesOfTheUser) {
  writeFile(world.root / "elsewhere", "G1\n");
  const auto makeFifo = [](const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); };
  struct Case {
    const char* name;
    const char* file;
    std::function<void(const fs::path&)> replace;
    const char* logged;
  };
  const std::vector<Case> cases{
      {"request id as FIFO", "request-id", makeFifo, "refused request file request-id: a FIFO"},
      {"request id as link", "request-id",
       [&](const fs::path& path) { fs::create_symlink(world.root / "elsewhere", path); },
       "refused request file request-id: a symbolic link"},
      {"hosts block as FIFO", "hosts-block", makeFifo, "refused request file hosts-block: a FIFO"},
      {"hosts block as link", "hosts-block",
       [&](const fs::path& path) {
         writeFile(world.root / "other-block", readFile(path.string() + ".kept"));
         fs::create_symlink(world.root / "other-block", path);
       },
       "refused request file hosts-block: a symbolic link"},
      {"hosts block as hard link", "hosts-block",
       [&](const fs::path& path) {
         writeFile(world.root / "linked-block", readFile(path.string() + ".kept"));
         fs::create_hard_link(world.root / "linked-block", path);
       },
       "refused request file hosts-block: has 2 names"},
      {"hosts block as folder", "hosts-block",
       [](const fs::path& path) { fs::create_directory(path); },
       "refused request file hosts-block: a folder"},
      {"hosts block too large", "hosts-block",
       [](const fs::path& path) { writeFile(path, std::string(2097153, '#')); },
       "refused request file hosts-block: larger than 2097152 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(world.paths.hostsPath, "127.0.0.1 localhost\n");
    fs::remove(world.configuration.statusDirectory / "status.env");
    fs::remove(world.root / "helper.log");
    request("G2", {"example.com"});
    const auto target = state(c.file);
    fs::rename(target, target.string() + ".kept");
    c.replace(target);

    const int exit = world.runHelper();
    EXPECT_NE(exit, testing::kHung);
    EXPECT_NE(log().find(c.logged), std::string::npos) << log();
    EXPECT_EQ(readFile(world.paths.hostsPath), "127.0.0.1 localhost\n");
    if (std::string(c.file) == "request-id") {
      EXPECT_EQ(exit, 0);
      EXPECT_FALSE(world.hasStatus());
    } else {
      EXPECT_EQ(exit, 1);
      EXPECT_TRUE(hasError(world.status(), "Missing staged hosts block."));
    }
    fs::remove_all(target);
    fs::remove(target.string() + ".kept");
  }

  // A FIFO with a writer that holds it open and has put a forged request in
  // it: nothing of that is read.
  fs::remove(world.configuration.statusDirectory / "status.env");
  request("G3", {"example.com"});
  fs::remove(state("request-id"));
  makeFifo(state("request-id"));
  const int writer = ::open(state("request-id").c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  const std::string forged = "FORGED\n";
  ASSERT_EQ(::write(writer, forged.data(), forged.size()), static_cast<ssize_t>(forged.size()));
  EXPECT_EQ(world.runHelper(), 0);
  ::close(writer);
  EXPECT_FALSE(world.hasStatus());
  EXPECT_EQ(readFile(world.paths.hostsPath), "127.0.0.1 localhost\n");
}

// Two accounts' helpers share one hosts file: each changes only the block
// under its own markers, also when both run at the same moment.
TEST_F(DomainBlockHelperScript, TwoAccountsKeepTheirOwnBlocks) {
  HelperTestWorld second;
  second.paths.hostsPath = world.paths.hostsPath;
  second.paths.hostsMarkers = DomainBlockHostsMarkers::forOwner(::getuid() + 1);
  second.configuration.hostsLockPath = world.configuration.hostsLockPath;
  second.values = DomainBlockHelperScriptValues::from(second.paths, second.configuration);
  second.values.resolvectlPath = second.values.nscdPath = second.root / "missing";
  second.install();
  PrivilegedDomainBlockHelperClient secondClient(second.paths, second.configuration, "1.0",
                                                 Clock::system(), [](double) {});
  const auto secondCompiler = DomainBlockRuleCompiler().withHostsMarkers(second.paths.hostsMarkers);
  const auto requestSecond = [&](const std::string& id, const std::vector<std::string>& domains) {
    secondClient.writeRequest(
        id, secondCompiler.compile(DomainBlockDesiredState::make(domains, {}, 1700000000)),
        domains.empty(), true);
  };
  const auto hostsOf = [](const std::string& domain) {
    return DomainBlockRuleCompiler().hostnames({domain}, {});
  };
  const auto names = [&](std::vector<std::string> domains) {
    std::set<std::string> all;
    for (const auto& domain : domains) {
      for (const auto& host : hostsOf(domain)) all.insert(host);
    }
    return all;
  };

  writeFile(world.paths.hostsPath, "127.0.0.1 localhost\n");
  request("A1", {"a.com"});
  ASSERT_EQ(world.runHelper(), 0) << log();
  requestSecond("B1", {"b.com"});
  ASSERT_EQ(second.runHelper(), 0);
  request("A2", {"a.com", "c.com"});
  ASSERT_EQ(world.runHelper(), 0);
  auto hosts = readFile(world.paths.hostsPath);
  EXPECT_EQ(blockedBy(hosts, world.paths.hostsMarkers), names({"a.com", "c.com"}));
  EXPECT_EQ(blockedBy(hosts, second.paths.hostsMarkers), names({"b.com"}));

  // At the same moment, round after round: no account's change is lost.
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    const std::vector<std::string> mine{"a" + std::to_string(round) + ".com"};
    const std::vector<std::string> theirs{"b" + std::to_string(round) + ".com"};
    request("A-" + std::to_string(round), mine);
    requestSecond("B-" + std::to_string(round), theirs);
    int secondExit = -1;
    std::thread other([&] { secondExit = second.runHelper(); });
    EXPECT_EQ(world.runHelper(), 0);
    other.join();
    EXPECT_EQ(secondExit, 0);
    hosts = readFile(world.paths.hostsPath);
    EXPECT_EQ(blockedBy(hosts, world.paths.hostsMarkers), names(mine));
    EXPECT_EQ(blockedBy(hosts, second.paths.hostsMarkers), names(theirs));
  }

  // One account clears: the other's block and the user's lines stay, and no
  // empty lines pile up between the blocks on the way.
  request("A-clear", {}, /*clear=*/true);
  ASSERT_EQ(world.runHelper(), 0);
  hosts = readFile(world.paths.hostsPath);
  EXPECT_EQ(blockedBy(hosts, world.paths.hostsMarkers), std::set<std::string>{});
  EXPECT_EQ(blockedBy(hosts, second.paths.hostsMarkers), names({"b4.com"}));
  EXPECT_TRUE(hosts.starts_with("127.0.0.1 localhost\n\n" + second.paths.hostsMarkers.begin + "\n"))
      << hosts;
  requestSecond("B-clear", {});
  ASSERT_EQ(second.runHelper(), 0);
  EXPECT_EQ(readFile(world.paths.hostsPath), "127.0.0.1 localhost\n");
}

// The block that earlier versions shared between all accounts becomes this
// account's block once, entries unchanged; other accounts' blocks and the
// user's lines stay.
TEST_F(DomainBlockHelperScript, AdoptsTheSharedBlockOfEarlierVersions) {
  const auto legacy = DomainBlockHostsMarkers::legacy();
  const auto& mine = world.paths.hostsMarkers;
  const auto other = DomainBlockHostsMarkers::forOwner(::getuid() + 1);
  const std::string body =
      "# Managed by kelvra. Edits inside this block may be overwritten.\n# Generated at "
      "2024-01-01T00:00:00Z.\n"
      "0.0.0.0\told.com\n::1\told.com\n";
  const std::string otherBlock = other.begin + "\n0.0.0.0\tb.com\n" + other.end + "\n";
  const std::string user = "127.0.0.1 localhost\n";
  struct Case {
    const char* name;
    std::string before;
    std::string after;
  };
  const std::vector<Case> cases{
      {"shared block", user + "\n" + legacy.begin + "\n" + body + legacy.end + "\n",
       user + "\n" + mine.begin + "\n" + body + mine.end + "\n"},
      {"beside another account's block",
       user + "\n" + otherBlock + "\n" + legacy.begin + "\n" + body + legacy.end + "\n",
       user + "\n" + otherBlock + "\n" + mine.begin + "\n" + body + mine.end + "\n"},
      {"a block of ours already there",
       user + "\n" + mine.begin + "\n" + mine.end + "\n\n" + legacy.begin + "\n" + body +
           legacy.end + "\n",
       user + "\n" + mine.begin + "\n" + mine.end + "\n"},
      {"stray shared begin", user + legacy.begin + "\n10.0.0.1 intranet\n",
       user + "10.0.0.1 intranet\n"},
      {"nothing shared", user + "\n" + otherBlock, user + "\n" + otherBlock},
  };
  for (const auto& c : cases) {
    writeFile(world.paths.hostsPath, c.before);
    EXPECT_EQ(world.runHelper("--adopt-legacy-block"), 0) << c.name << log();
    EXPECT_EQ(readFile(world.paths.hostsPath), c.after) << c.name;
    EXPECT_EQ(world.runHelper("--adopt-legacy-block"), 0) << c.name;
    EXPECT_EQ(readFile(world.paths.hostsPath), c.after) << c.name << " (again)";
  }
  EXPECT_FALSE(world.hasStatus());
}

TEST_F(DomainBlockHelperScript, GeneratedTextsCarryTheValues) {
  const auto script = readFile(world.configuration.helperScriptPath);
  EXPECT_TRUE(script.starts_with("#!/bin/sh\nset -eu\n\nHELPER_VERSION=\"5\"\n"));
  EXPECT_NE(script.find("\nBEGIN_MARKER=\"" + world.paths.hostsMarkers.begin + "\"\n"),
            std::string::npos);
  EXPECT_NE(script.find("\nREQUEST_OWNER_UID=\"" + std::to_string(::getuid()) + "\"\n"),
            std::string::npos);
  const std::regex placeholder("@[A-Z_]+@");
  EXPECT_FALSE(std::regex_search(script, placeholder));
  const auto pathUnit = readFile(world.configuration.pathUnitPath);
  EXPECT_NE(pathUnit.find("PathChanged=" +
                          (world.configuration.stateDirectory / "request.trigger").string()),
            std::string::npos);
  // The service is bounded in time and may write only the hosts file's
  // folder and our own; of the home folders it sees the request folder.
  const auto service = readFile(world.configuration.serviceUnitPath);
  const auto state = world.configuration.stateDirectory.string();
  for (const auto& line : std::vector<std::string>{
           "ExecStart=/bin/sh \"" + world.configuration.helperScriptPath.string() + "\" \"" +
               state + "\"",
           std::string("TimeoutStartSec=60"), std::string("ProtectSystem=strict"),
           "ReadWritePaths=\"" + world.paths.hostsPath.parent_path().string() + "\" \"-" +
               world.configuration.statusRoot.string() + "\" \"-" +
               world.paths.pfAnchorRoot.string() + "\"",
           std::string("ProtectHome=tmpfs"), "BindReadOnlyPaths=\"-" + state + "\"",
           std::string("PrivateNetwork=yes"), std::string("NoNewPrivileges=yes")}) {
    EXPECT_NE(service.find("\n" + line + "\n"), std::string::npos) << line;
  }
  EXPECT_FALSE(std::regex_search(service, placeholder));
  auto values = world.values;
  values.stateDirectory = "/home/a\"b";
  EXPECT_THROW(domainBlockHelperServiceUnit(values), std::invalid_argument);
  values.stateDirectory = "/home/100%";
  EXPECT_THROW(domainBlockHelperPathUnit(values), std::invalid_argument);
  values.stateDirectory = "/home/a:b";
  EXPECT_THROW(domainBlockHelperServiceUnit(values), std::invalid_argument);
}

}  // namespace
}  // namespace kelvra
