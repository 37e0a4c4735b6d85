#include "blocking/enforcement/local_domain_block_helper_client.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "blocking/enforcement/domain_block_hosts_file.h"
#include "tests/support/temp_dir.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;
using testing::permissionsOf;
using testing::readFile;
using testing::writeFile;

// Present: the command step is on. Never called itself.
struct PresentRunner final : DomainBlockCommandRunning {
  DomainBlockCommandResult run(const std::string&, const std::vector<std::string>&) override {
    ADD_FAILURE() << "the runner itself is never called";
    return {};
  }
};

class LocalClient : public ::testing::Test {
 protected:
  testing::TempDir dir;
  DomainBlockSystemPaths paths{dir / "etc/hosts", dir / "etc/kelvra/pf.anchors/com.vantrell.kelvra",
                               dir / "etc/kelvra"};

  LocalClient() { fs::create_directories(dir / "etc"); }

  // A command that prints its name (and fails when asked to).
  LocalDomainBlockHelperClient::Command tool(const std::string& name, int exitCode = 0) {
    const auto path = dir / name;
    writeFile(path, "#!/bin/sh\necho " + name + " \"$@\"\nexit " + std::to_string(exitCode) + "\n");
    ::chmod(path.c_str(), 0755);
    return {path.string(), {"--now"}};
  }
  LocalDomainBlockHelperClient::Commands commands() {
    return {{tool("load-anchor")}, {tool("flush-one"), tool("flush-two")}};
  }
  static DomainBlockDesiredState desired(std::vector<std::string> domains, double at = 1700000000) {
    return DomainBlockDesiredState::make(domains, {}, at);
  }
};

TEST_F(LocalClient, WritesOnlyWhatChangesAndRunsTheCommandsInOrder) {
  writeFile(paths.hostsPath, "127.0.0.1 localhost\n");
  ::chmod(paths.hostsPath.c_str(), 0640);
  LocalDomainBlockHelperClient client(paths, std::make_shared<PresentRunner>(), commands());

  const auto first = client.apply(desired({"example.com"}));
  EXPECT_TRUE(first.changedHosts);
  EXPECT_TRUE(first.changedPFAnchor);
  EXPECT_EQ(
      first.commandOutput,
      (std::vector<std::string>{"load-anchor --now\n", "flush-one --now\n", "flush-two --now\n"}));
  EXPECT_EQ(first.status.activeDomains, std::vector<std::string>{"example.com"});
  EXPECT_EQ(DomainBlockHostsFile::ownedBlock(readFile(paths.hostsPath), paths.hostsMarkers)
                .entries.size(),
            18u);
  EXPECT_TRUE(readFile(paths.hostsPath)
                  .starts_with("127.0.0.1 localhost\n\n" + paths.hostsMarkers.begin + "\n"));
  EXPECT_EQ(permissionsOf(paths.hostsPath), 0640u);  // the replaced file's mode
  EXPECT_EQ(permissionsOf(paths.pfAnchorPath), 0644u);

  // Same blocks, another generation time: nothing to write, nothing to run.
  const auto again = client.apply(desired({"example.com"}, 1700000999));
  EXPECT_FALSE(again.changedHosts);
  EXPECT_FALSE(again.changedPFAnchor);
  EXPECT_TRUE(again.commandOutput.empty());
  EXPECT_EQ(client.status().lastAppliedAt, 1700000999);

  // Cleared: the block goes, the anchor (already what is compiled) stays.
  const auto cleared = client.apply(desired({}));
  EXPECT_TRUE(cleared.changedHosts);
  EXPECT_FALSE(cleared.changedPFAnchor);
  EXPECT_EQ(cleared.commandOutput,
            (std::vector<std::string>{"flush-one --now\n", "flush-two --now\n"}));
  EXPECT_EQ(readFile(paths.hostsPath), "127.0.0.1 localhost\n");
  EXPECT_TRUE(client.status().activeDomains.empty());

  // Nothing owned and nothing wanted: no write, no command.
  EXPECT_EQ(client.apply(desired({})),
            (DomainBlockHelperApplyResult{client.status(), false, false, {}}));

  // Without a runner the files still change, and no command runs.
  LocalDomainBlockHelperClient quiet(paths, nullptr, commands());
  const auto written = quiet.apply(desired({"example.org"}));
  EXPECT_TRUE(written.changedHosts);
  EXPECT_TRUE(written.commandOutput.empty());
}

TEST_F(LocalClient, FailuresAreRecordedAndNothingIsRolledBack) {
  writeFile(paths.hostsPath, "127.0.0.1 localhost\n");
  LocalDomainBlockHelperClient::Commands failing{{tool("load-anchor", 1)}, {tool("flush-one")}};
  LocalDomainBlockHelperClient client(paths, std::make_shared<PresentRunner>(), failing);
  try {
    client.apply(desired({"example.com"}));
    ADD_FAILURE();
  } catch (const DomainBlockHelperError& error) {
    EXPECT_EQ(error.errorDescription(), "Command failed (1): " + (dir / "load-anchor").string() +
                                            " --now\nload-anchor --now\n");
  }
  EXPECT_EQ(
      client.status().lastErrorDescription,
      "Command failed (1): " + (dir / "load-anchor").string() + " --now\nload-anchor --now\n");
  EXPECT_EQ(DomainBlockHostsFile::ownedBlock(readFile(paths.hostsPath), paths.hostsMarkers).kind,
            DomainBlockOwnedHostsBlock::Kind::entries);  // written before the failure, and kept
  EXPECT_TRUE(fs::exists(paths.pfAnchorPath));

  // A hosts file over the limit is never touched.
  const std::string huge(DomainBlockHostsFile::maximumHostsFileSize + 1, '#');
  writeFile(paths.hostsPath, huge);
  EXPECT_THROW(client.apply(desired({"example.org"})), DomainBlockHelperError);
  EXPECT_NE(client.status().lastErrorDescription->find("2097153 bytes"), std::string::npos);
  EXPECT_EQ(readFile(paths.hostsPath), huge);
}

TEST_F(LocalClient, AtomicWriteLeavesNoTemporaryFileBehind) {
  LocalDomainBlockHelperClient::writeAtomically("one\n", dir / "new/file");
  EXPECT_EQ(readFile(dir / "new/file"), "one\n");
  EXPECT_EQ(permissionsOf(dir / "new/file"), 0644u);

  fs::create_directories(dir / "taken/target");  // a folder where the file should go
  try {
    LocalDomainBlockHelperClient::writeAtomically("two\n", dir / "taken/target");
    ADD_FAILURE();
  } catch (const DomainBlockHelperError& error) {
    EXPECT_EQ(error.errorDescription(), "Unable to write " + (dir / "taken/target").string() + ".");
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "taken"), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace kelvra
