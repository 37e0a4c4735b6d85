#include "blocking/enforcement/domain_block_helper_installer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "blocking/enforcement/helper_test_world.h"

namespace kelvra {
namespace {

using testing::readFile;
using testing::writeFile;

TEST(DomainBlockHelperInstaller, InstallsThroughOneRootShellFedOnStandardInput) {
  testing::HelperTestWorld world;
  world.values.unitName = "kelvra-test-unit";
  std::filesystem::create_directories(world.root / "bin");
  writeFile(world.root / "bin/systemctl",
            "#!/bin/sh\necho \"$*\" >>'" + (world.root / "systemctl.log").string() + "'\n");
  ::chmod((world.root / "bin/systemctl").c_str(), 0755);
  PrivilegedDomainBlockHelperClient client(world.paths, world.configuration, "1.0", Clock::system(),
                                           [](double) {});
  std::vector<std::string> seen;
  DomainBlockHelperInstaller installer(
      client, world.values,
      [&](const std::string& executable, const std::vector<std::string>& arguments,
          const std::string& input) {
        seen.push_back(executable);
        seen.insert(seen.end(), arguments.begin(), arguments.end());
        // Stand-in for pkexec: the same shell, unprivileged, with a fake systemctl.
        return runDomainBlockCommand(
            "/usr/bin/env",
            {"PATH=" + (world.root / "bin").string() + ":/usr/bin:/bin", "/bin/sh", "-s"}, input);
      });

  EXPECT_THROW(installer.installHelper(false), DomainBlockHelperError);
  EXPECT_TRUE(seen.empty());

  const auto status = installer.installHelper(true);
  EXPECT_EQ(seen, (std::vector<std::string>{"/usr/bin/pkexec", "/bin/sh", "-s"}));
  EXPECT_EQ(status.installState, DomainBlockHelperInstallState::installed);
  EXPECT_EQ(readFile(world.configuration.helperScriptPath), domainBlockHelperScript(world.values));
  EXPECT_EQ(testing::permissionsOf(world.configuration.helperScriptPath), 0755u);
  EXPECT_EQ(readFile(world.configuration.pathUnitPath), domainBlockHelperPathUnit(world.values));
  EXPECT_EQ(testing::permissionsOf(world.configuration.statusDirectory), 0755u);
  EXPECT_EQ(readFile(world.configuration.stateDirectory / "request.trigger"), "ready\n");
  EXPECT_NE(readFile(world.root / "systemctl.log").find("enable --now kelvra-test-unit.path"),
            std::string::npos);

  DomainBlockHelperInstaller failing(
      client, world.values,
      [](const std::string&, const std::vector<std::string>&, const std::string&) {
        return DomainBlockCommandResult{1, "mkdir: cannot create directory\n"};
      });
  try {
    failing.installHelper(true);
    ADD_FAILURE();
  } catch (const DomainBlockHelperError& error) {
    EXPECT_EQ(error.errorDescription(),
              "Command failed (1): pkexec /bin/sh (install the domain blocking helper)\nmkdir: "
              "cannot create "
              "directory\n");
  }
  EXPECT_EQ(client.lastStatus().lastErrorDescription,
            "Command failed (1): pkexec /bin/sh (install the domain blocking helper)\nmkdir: "
            "cannot create "
            "directory\n");
}

TEST(DomainBlockHelperInstaller, SaysWhatIsMissingWhenNoPasswordPromptCanBeShown) {
  testing::HelperTestWorld world;
  PrivilegedDomainBlockHelperClient client(world.paths, world.configuration, "1.0", Clock::system(),
                                           [](double) {});
  auto failureWith = [&](DomainBlockCommandRunner runner) {
    try {
      DomainBlockHelperInstaller(client, world.values, std::move(runner)).installHelper(true);
    } catch (const DomainBlockHelperError& error) {
      return error.errorDescription();
    }
    return std::string("installed");
  };
  // No pkexec at all: the runner cannot start it.
  EXPECT_EQ(
      failureWith([](const std::string& executable, const std::vector<std::string>&,
                     const std::string&) -> DomainBlockCommandResult {
        throw std::system_error(ENOENT, std::generic_category(), executable);
      }),
      "The kelvra domain blocking helper is unavailable: pkexec, which asks for the administrator "
      "password, is not installed. Install the pkexec package (sudo apt install pkexec) and try "
      "again.");
  // pkexec without a polkit agent to show the prompt.
  EXPECT_EQ(
      failureWith([](const std::string&, const std::vector<std::string>&, const std::string&) {
        return DomainBlockCommandResult{
            127, "Error executing command as another user: No authentication agent found.\n"};
      }).find("no authentication agent is running"),
      std::string("The kelvra domain blocking helper is unavailable: ").size());
  // The prompt dismissed.
  EXPECT_EQ(
      failureWith([](const std::string&, const std::vector<std::string>&, const std::string&) {
        return DomainBlockCommandResult{126, ""};
      }),
      DomainBlockHelperError::authorizationDenied().errorDescription());
}

TEST(DomainBlockHelperInstaller, InstallForTheUserAnswersWithTheFailureText) {
  testing::HelperTestWorld world;
  auto configuration = world.configuration;
  configuration.ownerUid = 4321;
  PrivilegedDomainBlockHelperClient client(world.paths, configuration, "1.0", Clock::system(),
                                           [](double) {});
  std::string rootShell;
  const auto installed = installDomainBlockHelper(
      client, [&](const std::string&, const std::vector<std::string>&, const std::string& input) {
        rootShell = input;
        return DomainBlockCommandResult{0, ""};
      });
  EXPECT_EQ(installed, "");
  // The generated helper carries the client's own paths and the given owner.
  auto values = DomainBlockHelperScriptValues::from(world.paths, configuration);
  EXPECT_NE(rootShell.find(domainBlockHelperScript(values)), std::string::npos);
  EXPECT_EQ(client.lastStatus().lastErrorDescription, std::nullopt);

  const auto failed = installDomainBlockHelper(
      client, [](const std::string&, const std::vector<std::string>&, const std::string&) {
        return DomainBlockCommandResult{127, ""};
      });
  EXPECT_EQ(failed, "Command failed (127): pkexec /bin/sh (install the domain blocking helper)\n");
  EXPECT_EQ(client.lastStatus().lastErrorDescription, failed);
}

TEST(DomainBlockHelperInstaller, QuotesShellWords) {
  EXPECT_EQ(shellQuoted("a'b"), "'a'\\''b'");
  const auto result = runDomainBlockCommand("/bin/sh", {"-c", "cat; echo err >&2; exit 3"}, "in\n");
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_EQ(result.output, "in\nerr\n");
}

}  // namespace
}  // namespace kelvra
