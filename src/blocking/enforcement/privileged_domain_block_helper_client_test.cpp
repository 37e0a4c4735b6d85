#include "blocking/enforcement/privileged_domain_block_helper_client.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <thread>

#include "blocking/enforcement/blocking_helper_status_provider.h"
#include "blocking/enforcement/domain_block_hosts_file.h"
#include "blocking/enforcement/helper_test_world.h"

namespace kelvra {
namespace {

using testing::HelperTestWorld;
using testing::readFile;
using testing::writeFile;
namespace fs = std::filesystem;

// The client against the real script: every poll of status.env first runs
// the helper once, the way the path unit would after the trigger changed.
class PrivilegedClient : public ::testing::Test {
 protected:
  HelperTestWorld world;
  ManualClock clock{1700000000.0};
  int runs = 0;
  bool runHelperOnPoll = true;
  int requestCounter = 0;
  std::unique_ptr<PrivilegedDomainBlockHelperClient> client;

  void SetUp() override {
    client = std::make_unique<PrivilegedDomainBlockHelperClient>(
        world.paths, world.configuration, "1.0", clock,
        [this](double seconds) {
          if (runHelperOnPoll) {
            ++runs;
            world.runHelper();
          }
          clock.advanceSeconds(seconds);
        },
        [this] { return "REQ-" + std::to_string(++requestCounter); });
  }

  DomainBlockDesiredState desired(std::vector<std::string> domains) {
    return DomainBlockDesiredState::make(domains, {}, 1700000000);
  }
};

TEST_F(PrivilegedClient, InstallStateFromTheInstalledFiles) {
  EXPECT_EQ(client->status().installState, DomainBlockHelperInstallState::notInstalled);
  world.install();
  EXPECT_EQ(client->status().installState, DomainBlockHelperInstallState::installed);
  EXPECT_EQ(client->installedHelperVersion(), "5");

  writeFile(world.configuration.helperScriptPath,
            "#!/bin/sh\nHELPER_VERSION= ' 5\" \nBEGIN_MARKER=\"" + world.paths.hostsMarkers.begin +
                "\"\nSTATUS_DIR=\"" + world.configuration.statusDirectory.string() +
                "\"\nREQUEST_OWNER_UID='" + std::to_string(::getuid()) + "'\n");
  EXPECT_EQ(client->status().installState, DomainBlockHelperInstallState::installed);
  writeFile(world.configuration.helperScriptPath, "#!/bin/sh\n");
  EXPECT_EQ(client->status().installState, DomainBlockHelperInstallState::needsUpgrade);
  fs::remove(world.configuration.pathUnitPath);
  EXPECT_EQ(client->status().installState, DomainBlockHelperInstallState::notInstalled);
}

// Installed only where this account's own files serve its requests; what is
// wrong otherwise is said in installProblem, and a change is refused with it.
TEST_F(PrivilegedClient, InstalledOnlyWhereThisAccountsRequestsAreServed) {
  using State = DomainBlockHelperInstallState;
  const auto& c = world.configuration;
  const auto uid = std::to_string(::getuid());
  const auto otherUid = std::to_string(::getuid() + 1);
  const auto unitRunning = [&](const fs::path& script, const fs::path& stateDirectory) {
    auto values = world.values;
    values.helperScriptPath = script;
    values.stateDirectory = stateDirectory;
    return domainBlockHelperServiceUnit(values);
  };
  // Units running the one script of earlier versions, made for `owner`.
  const auto sharedHelperServing = [&](const std::string& owner) {
    return [&, owner] {
      fs::remove(c.helperScriptPath);
      writeFile(c.legacyHelperScriptPath,
                "#!/bin/sh\nHELPER_VERSION=\"2\"\nREQUEST_OWNER_UID=\"" + owner + "\"\n");
      writeFile(c.serviceUnitPath, unitRunning(c.legacyHelperScriptPath, c.stateDirectory));
    };
  };
  struct Case {
    const char* name;
    std::function<void()> arrange;
    State state;
    const char* problem;  // a piece of installProblem, or nothing
  };
  const std::vector<Case> cases{
      {"own helper", [] {}, State::installed, nullptr},
      {"unit over another request folder",
       [&] {
         writeFile(c.serviceUnitPath, unitRunning(c.helperScriptPath, world.root / "elsewhere"));
       },
       State::needsUpgrade, "another data folder or account"},
      {"script of another account",
       [&] {
         auto values = world.values;
         values.requestOwnerUid = ::getuid() + 1;
         writeFile(c.helperScriptPath, domainBlockHelperScript(values));
       },
       State::needsUpgrade, "another data folder or account"},
      {"shared helper of earlier versions, serving this account", sharedHelperServing(uid),
       State::needsUpgrade, "all accounts on this computer share"},
      {"shared helper of earlier versions, serving another account", sharedHelperServing(otherUid),
       State::needsUpgrade, "for another account"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    world.install();
    fs::remove(c.legacyHelperScriptPath);
    test.arrange();
    const auto status = client->status();
    EXPECT_EQ(status.installState, test.state);
    if (!test.problem) {
      EXPECT_EQ(status.installProblem, std::nullopt);
      continue;
    }
    EXPECT_NE(status.installProblem.value_or("").find(test.problem), std::string::npos);
    try {
      client->apply(desired({"example.com"}));
      ADD_FAILURE();
    } catch (const DomainBlockHelperError& error) {
      EXPECT_EQ(error.errorDescription(),
                "The kelvra domain blocking helper is unavailable: " + *status.installProblem);
    }
    EXPECT_FALSE(fs::exists(c.stateDirectory / "request-id"));
  }
}

TEST_F(PrivilegedClient, StatusProvidersReportTheClientOrAFixedValue) {
  world.install();
  LiveBlockingHelperStatusProvider live(client.get());
  const auto status = live.helperStatus();
  EXPECT_EQ(status.installState, DomainBlockHelperInstallState::installed);
  EXPECT_EQ(client->lastStatus(), status);

  DomainBlockHelperStatus demo;
  demo.installState = DomainBlockHelperInstallState::installed;
  demo.helperVersion = "demo";
  StaticBlockingHelperStatusProvider fixed(demo);
  EXPECT_EQ(fixed.helperStatus(), demo);
  EXPECT_EQ(fixed.helperStatus(), demo);

  // The names left out: the live one reads the machine's (here the world's
  // hosts file), a fixed one only the localhost names unless told where.
  writeFile(world.paths.hostsPath, "192.168.1.5 nas.local\n");
  EXPECT_TRUE(live.reservedNames().contains("nas.local"));
  EXPECT_FALSE(fixed.reservedNames().contains("nas.local"));
  EXPECT_TRUE(fixed.reservedNames().contains("dev.localhost"));
  StaticBlockingHelperStatusProvider screenshot(demo, [this] { return client->reservedNames(); });
  EXPECT_TRUE(screenshot.reservedNames().contains("nas.local"));
}

TEST_F(PrivilegedClient, AppliesThroughTheHelperAndSkipsWhenNothingChanges) {
  world.install();
  writeFile(world.paths.hostsPath, "127.0.0.1 localhost\n");

  const auto first = client->apply(desired({"example.com"}));
  EXPECT_TRUE(first.changedHosts);
  EXPECT_TRUE(first.changedPFAnchor);
  EXPECT_EQ(first.commandOutput, std::vector<std::string>{"LaunchDaemon request applied."});
  EXPECT_EQ(first.status.activeDomains, std::vector<std::string>{"example.com"});
  EXPECT_EQ(first.status.lastAppliedAt, 1700000000.0);
  EXPECT_EQ(readFile(world.configuration.stateDirectory / "request.trigger"), "REQ-1\n");
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(
      DomainBlockHostsFile::ownedBlock(readFile(world.paths.hostsPath), world.paths.hostsMarkers)
          .entries.size(),
      18u);

  const auto second = client->apply(desired({"example.com"}));
  EXPECT_FALSE(second.changedHosts);
  EXPECT_FALSE(second.changedPFAnchor);
  EXPECT_TRUE(second.commandOutput.empty());
  EXPECT_EQ(runs, 1);

  const auto cleared = client->apply(desired({}));
  EXPECT_TRUE(cleared.changedHosts);
  EXPECT_EQ(readFile(world.configuration.stateDirectory / "clear-hosts"), "true\n");
  EXPECT_EQ(readFile(world.configuration.stateDirectory / "manage-pf"), "true\n");
  EXPECT_EQ(readFile(world.paths.hostsPath), "127.0.0.1 localhost\n");
}

TEST_F(PrivilegedClient, NothingToDoNeedsNoHelper) {
  const auto result = client->apply(desired({}));
  EXPECT_FALSE(result.changedHosts);
  EXPECT_EQ(result.status.installState, DomainBlockHelperInstallState::notInstalled);
  EXPECT_FALSE(fs::exists(world.configuration.stateDirectory / "request-id"));

  try {
    client->apply(desired({"example.com"}));
    ADD_FAILURE();
  } catch (const DomainBlockHelperError& error) {
    EXPECT_EQ(
        error.errorDescription(),
        "The kelvra domain blocking helper is unavailable: Install the one-time domain blocking "
        "helper before applying website blocks.");
  }
}

TEST_F(PrivilegedClient, ErrorsAndTimeoutsAreRecorded) {
  world.install();
  runHelperOnPoll = false;
  try {
    client->apply(desired({"example.com"}));
    ADD_FAILURE();
  } catch (const DomainBlockHelperError& error) {
    EXPECT_EQ(error.errorDescription(),
              "The kelvra domain blocking helper is unavailable: Timed out waiting for the domain "
              "blocking helper to apply the request.");
  }
  EXPECT_EQ(client->lastStatus().lastErrorDescription,
            "The kelvra domain blocking helper is unavailable: Timed out waiting for the domain "
            "blocking helper to apply the request.");
  // Read back later, the unanswered request still says so; not once it is
  // answered, nor after an install set the request folder back.
  EXPECT_EQ(client->status().lastErrorDescription, client->lastStatus().lastErrorDescription);
  EXPECT_EQ(client->status().installState, DomainBlockHelperInstallState::installed);
  world.runHelper();
  EXPECT_EQ(client->status().lastErrorDescription, std::nullopt);
  writeFile(world.configuration.stateDirectory / "request.trigger", "UNANSWERED\n");
  EXPECT_NE(client->status().lastErrorDescription, std::nullopt);
  client->discardPendingRequest();
  EXPECT_EQ(client->status().lastErrorDescription, std::nullopt);
  EXPECT_FALSE(fs::exists(world.configuration.stateDirectory / "hosts-block"));

  // A helper error answer for this request; an older request's answer is ignored.
  fs::create_directories(world.configuration.statusDirectory);
  writeFile(client->statusFilePath(), "requestID=REQ-2\nresult=error\nlastErrorDescription=\n");
  EXPECT_THROW(client->waitForStatus("REQ-3", 1), DomainBlockHelperError);
  try {
    client->waitForStatus("REQ-2", 1);
    ADD_FAILURE();
  } catch (const DomainBlockHelperError& error) {
    EXPECT_EQ(error.errorDescription(),
              "The kelvra domain blocking helper is unavailable: The helper failed to apply the "
              "request.");
  }
  writeFile(client->statusFilePath(), "requestID=REQ-2\n");
  EXPECT_NO_THROW(client->waitForStatus("REQ-2", 1));

  writeFile(world.paths.hostsPath,
            std::string(DomainBlockHostsFile::maximumHostsFileSize + 1, '#'));
  EXPECT_THROW(client->apply(desired({"example.com"})), DomainBlockHelperError);
  EXPECT_NE(client->lastStatus().lastErrorDescription->find("2097153 bytes"), std::string::npos);
}

TEST_F(PrivilegedClient, ReadsStatusLines) {
  const auto status = DomainBlockLaunchDaemonStatus::parse(
      "requestID=A\nresult=ok\nactiveDomains=a.com,,b.com,\ngeneratedAt=unknown\nchangedHosts="
      "true\n"
      "noequals\nresult=error\nlastErrorDescription=\n");
  EXPECT_EQ(status.result, "error");
  EXPECT_EQ(status.activeDomains, (std::vector<std::string>{"a.com", "b.com"}));
  EXPECT_FALSE(status.generatedAt);
  EXPECT_TRUE(status.changedHosts);
  EXPECT_FALSE(status.changedPFAnchor);
  EXPECT_FALSE(status.lastErrorDescription);
  EXPECT_FALSE(DomainBlockLaunchDaemonStatus::parse("junk").requestID);
}

TEST_F(PrivilegedClient, OverlappingAppliesAreSerialised) {
  world.install();
  writeFile(world.paths.hostsPath, "127.0.0.1 localhost\n");
  std::exception_ptr failure;
  std::thread other([&] {
    try {
      client->apply(desired({"a.example.com"}));
    } catch (...) {
      failure = std::current_exception();
    }
  });
  EXPECT_NO_THROW(client->apply(desired({"b.example.com"})));
  other.join();
  EXPECT_FALSE(failure);
}

}  // namespace
}  // namespace kelvra
