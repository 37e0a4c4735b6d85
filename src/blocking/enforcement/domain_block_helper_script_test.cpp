#include "blocking/enforcement/domain_block_helper_script.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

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
  fs::path state(const std::string& name) const { return world.configuration.stateDirectory / name; }
};

TEST_F(DomainBlockHelperScript, AppliesAValidRequestOnceAndKeepsUserLines) {
  writeFile(world.paths.hostsPath, "127.0.0.1 localhost\n::1 localhost\n");
  ::chmod(world.paths.hostsPath.c_str(), 0640);
  request("AAAA-1111", {"example.com"});
  ASSERT_EQ(world.runHelper(), 0) << readFile(world.root / "helper.log");

  const auto rules = compiler.compile(DomainBlockDesiredState::make({"example.com"}, {}, 1700000000));
  EXPECT_EQ(readFile(world.paths.hostsPath),
            "127.0.0.1 localhost\n::1 localhost\n\n" + rules.hostsBlock);
  EXPECT_EQ(testing::permissionsOf(world.paths.hostsPath), 0640u);
  EXPECT_EQ(readFile(world.paths.pfAnchorPath), rules.pfAnchorRules);
  EXPECT_EQ(world.status(),
            "requestID=AAAA-1111\nresult=ok\nhelperVersion=2\nappVersion=1.0\n"
            "generatedAt=2023-11-14T22:13:20.000Z\nactiveDomains=example.com\nchangedHosts=true\n"
            "changedPFAnchor=true\nlastErrorDescription=\n");
  EXPECT_EQ(testing::permissionsOf(world.configuration.statusDirectory / "status.env"), 0644u);
  EXPECT_EQ(world.flushCount(), 1);

  ASSERT_EQ(world.runHelper(), 0);
  EXPECT_NE(world.status().find("changedHosts=false\nchangedPFAnchor=false\n"), std::string::npos);
  EXPECT_EQ(world.flushCount(), 1);

  request("BBBB", {}, /*clear=*/true, /*managePF=*/false);
  ASSERT_EQ(world.runHelper(), 0);
  EXPECT_EQ(readFile(world.paths.hostsPath), "127.0.0.1 localhost\n::1 localhost\n\n");
  EXPECT_EQ(readFile(world.paths.pfAnchorPath), rules.pfAnchorRules);
  EXPECT_TRUE(fs::is_empty(world.root / "tmp"));
}

TEST_F(DomainBlockHelperScript, StrayBeginMarkerLosesOnlyItself) {
  writeFile(world.paths.hostsPath,
            "127.0.0.1 localhost\n# >>> kelvra domain blocks >>>\n# Managed by kelvra. Edits inside "
            "this block may be overwritten.\n10.0.0.1 intranet\n");
  request("C1", {"example.com"});
  ASSERT_EQ(world.runHelper(), 0);
  const auto hosts = readFile(world.paths.hostsPath);
  EXPECT_TRUE(hosts.starts_with("127.0.0.1 localhost\n10.0.0.1 intranet\n\n# >>> kelvra")) << hosts;
}

TEST_F(DomainBlockHelperScript, RefusesBadStagedBlocks) {
  const std::string original = "127.0.0.1 localhost\n";
  const std::string head =
      "# >>> kelvra domain blocks >>>\n# Managed by kelvra. Edits inside this block may be "
      "overwritten.\n";
  const std::string tail = "# <<< kelvra domain blocks <<<\n";
  const std::vector<std::pair<std::string, std::string>> badHosts{
      {"underscore", head + "0.0.0.0\tbad_host.com\n" + tail},
      {"shell text", head + "0.0.0.0\t$(touch pwned).com\n" + tail},
      {"line before", "x\n" + head + tail},
      {"line after", head + tail + "1.2.3.4 evil.com\n"},
      {"empty line", head + "\n" + tail},
      {"second pair", head + tail + head + tail},
      {"other address", head + "1.2.3.4\tevil.com\n" + tail},
      {"crlf", head + "0.0.0.0\tok.com\r\n" + tail},
  };
  for (const auto& [name, block] : badHosts) {
    writeFile(world.paths.hostsPath, original);
    request("D1", {"example.com"});
    writeFile(state("hosts-block"), block);
    EXPECT_EQ(world.runHelper(), 1) << name;
    EXPECT_EQ(readFile(world.paths.hostsPath), original) << name;
    EXPECT_NE(world.status().find("result=error\n"), std::string::npos) << name;
    EXPECT_TRUE(world.status().ends_with("lastErrorDescription=Staged hosts block failed validation.\n"))
        << name;
  }
  EXPECT_FALSE(fs::exists(world.root / "pwned"));

  request("E1", {"example.com"});
  writeFile(state("pf-anchor"), "pass in all\n");
  EXPECT_EQ(world.runHelper(), 1);
  EXPECT_TRUE(world.status().ends_with("lastErrorDescription=Staged pf anchor failed validation.\n"));

  request("E2", {"example.com"}, false, /*managePF=*/false);
  writeFile(state("pf-anchor"), "pass in all\n");
  EXPECT_EQ(world.runHelper(), 0);
  EXPECT_FALSE(fs::exists(world.paths.pfAnchorPath));

  request("E3", {"example.com"});
  fs::remove(state("hosts-block"));
  EXPECT_EQ(world.runHelper(), 1);
  EXPECT_TRUE(world.status().ends_with("lastErrorDescription=Missing staged hosts block.\n"));
}

TEST_F(DomainBlockHelperScript, StatusLinesCannotBeForged) {
  request("F1", {"example.com"});
  writeFile(state("request-id"), "F1;rm -rf /\nresult=ok\n");
  writeFile(state("app-version"), "1.0\nresult=ok\nlastErrorDescription=fake\n");
  writeFile(state("generated-at"), "2025=01\nhelperVersion=9\n");
  writeFile(state("active-domains"), "example.com\nx=y\nrequestID=forged\nbad domain.com\n");
  ASSERT_EQ(world.runHelper(), 0);
  EXPECT_EQ(world.status(),
            "requestID=F1rm-rf\nresult=ok\nhelperVersion=2\nappVersion=1.0\n"
            "generatedAt=202501\nactiveDomains=example.com\nchangedHosts=true\n"
            "changedPFAnchor=true\nlastErrorDescription=\n");
}

TEST_F(DomainBlockHelperScript, IgnoresLinksAndMissingRequests) {
  EXPECT_EQ(world.runHelper(), 0);
  EXPECT_FALSE(world.hasStatus());

  // A request id that is a symbolic link counts as missing: no status at all.
  writeFile(world.root / "elsewhere", "G1\n");
  request("G0", {"example.com"});
  fs::remove(state("request-id"));
  fs::create_symlink(world.root / "elsewhere", state("request-id"));
  EXPECT_EQ(world.runHelper(), 0);
  EXPECT_FALSE(world.hasStatus());
  EXPECT_FALSE(fs::exists(world.paths.hostsPath));

  // A linked hosts block is treated as missing, never read through the link.
  request("G2", {"example.com"});
  writeFile(world.root / "other-block", readFile(state("hosts-block")));
  fs::remove(state("hosts-block"));
  fs::create_symlink(world.root / "other-block", state("hosts-block"));
  EXPECT_EQ(world.runHelper(), 1);
  EXPECT_TRUE(world.status().ends_with("lastErrorDescription=Missing staged hosts block.\n"));

  // A hard link (a second name for some other file) is refused as well.
  request("G3", {"example.com"});
  fs::remove(state("hosts-block"));
  fs::create_hard_link(world.root / "other-block", state("hosts-block"));
  EXPECT_EQ(world.runHelper(), 1);
  EXPECT_TRUE(world.status().ends_with("lastErrorDescription=Missing staged hosts block.\n"));
}

TEST_F(DomainBlockHelperScript, GeneratedTextsCarryTheValues) {
  const auto script = readFile(world.configuration.helperScriptPath);
  EXPECT_TRUE(script.starts_with("#!/bin/sh\nset -eu\n\nHELPER_VERSION=\"2\"\n"));
  EXPECT_EQ(script.find('@'), std::string::npos);
  const auto pathUnit = readFile(world.configuration.pathUnitPath);
  EXPECT_NE(pathUnit.find("PathChanged=" + (world.configuration.stateDirectory / "request.trigger").string()),
            std::string::npos);
  auto values = world.values;
  values.stateDirectory = "/home/a\"b";
  EXPECT_THROW(domainBlockHelperServiceUnit(values), std::invalid_argument);
  values.stateDirectory = "/home/100%";
  EXPECT_THROW(domainBlockHelperPathUnit(values), std::invalid_argument);
}

}  // namespace
}  // namespace kelvra
