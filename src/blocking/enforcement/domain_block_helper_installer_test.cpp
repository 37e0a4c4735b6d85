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
              "The helper could not be set up: the administrator command stopped with exit status "
              "1 (see the details); try again, and if it fails the same way, report what the "
              "details say.");
    EXPECT_EQ(error.details(),
              "Command failed (1): pkexec /bin/sh (install the domain blocking helper)\nmkdir: "
              "cannot create directory\n");
    EXPECT_EQ(client.lastStatus().lastErrorDescription, error.errorDescription());
  }
}

// pkexec's common failures, each one plain sentence that says what to do;
// what pkexec printed goes into the details only.
TEST(DomainBlockHelperInstaller, SaysWhatIsMissingWhenNoPasswordPromptCanBeShown) {
  testing::HelperTestWorld world;
  PrivilegedDomainBlockHelperClient client(world.paths, world.configuration, "1.0", Clock::system(),
                                           [](double) {});
  struct Case {
    const char* name;
    int exitCode;
    const char* output;
    const char* sentenceStart;
  };
  const Case cases[] = {
      {"no polkit service", 127,
       "Error getting authority: Error initializing authority: Could not connect: No such file or "
       "directory\n",
       "The polkit service, which pkexec needs to ask for the administrator password, is not "
       "running: install or start it"},
      {"no agent", 127, "Error executing command as another user: No authentication agent found.\n",
       "No password prompt could be shown, because no polkit authentication agent is running"},
      {"no agent for a terminal either", 127,
       "Error creating textual authentication agent: Error opening current controlling terminal "
       "for the process (`/dev/tty'): No such device or address\n",
       "No password prompt could be shown"},
      {"dismissed", 126, "Error executing command as another user: Request dismissed\n",
       "Administrator approval is required to install or update the kelvra domain blocking helper."},
      {"not authorised", 127,
       "Error executing command as another user: Not authorized\n\nThis incident has been "
       "reported.\n",
       "This account is not allowed to run administrator commands, so polkit refused: ask an "
       "administrator"},
      {"not setuid", 127, "pkexec must be setuid root\n",
       "pkexec could not ask for the administrator password: reinstall it"},
      {"the root shell failed", 2, "mkdir: cannot create directory '/etc/kelvra': Read-only file system\n",
       "The helper could not be set up: the administrator command stopped with exit status 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto outcome = installDomainBlockHelper(
        client, [&](const std::string&, const std::vector<std::string>&, const std::string&) {
          return DomainBlockCommandResult{c.exitCode, c.output};
        });
    EXPECT_EQ(outcome.error.rfind(c.sentenceStart, 0), 0u) << outcome.error;
    EXPECT_EQ(outcome.error.find("pkexec /bin/sh"), std::string::npos) << outcome.error;
    EXPECT_EQ(outcome.error.find('\n'), std::string::npos) << outcome.error;
    EXPECT_NE(outcome.details.find(c.output), std::string::npos) << outcome.details;
    EXPECT_EQ(client.lastStatus().lastErrorDescription, outcome.error);
  }
  // No pkexec at all: the runner cannot start it.
  const auto missing = installDomainBlockHelper(
      client, [](const std::string& executable, const std::vector<std::string>&,
                 const std::string&) -> DomainBlockCommandResult {
        throw std::system_error(ENOENT, std::generic_category(), executable);
      });
  EXPECT_EQ(missing.error,
            "pkexec, which asks for the administrator password, is not installed: install it "
            "(sudo apt install pkexec), then try again.");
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
  EXPECT_TRUE(installed.succeeded());
  // The generated helper carries the client's own paths and the given owner.
  auto values = DomainBlockHelperScriptValues::from(world.paths, configuration);
  EXPECT_NE(rootShell.find(domainBlockHelperScript(values)), std::string::npos);
  EXPECT_EQ(client.lastStatus().lastErrorDescription, std::nullopt);

  const auto failed = installDomainBlockHelper(
      client, [](const std::string&, const std::vector<std::string>&, const std::string&) {
        return DomainBlockCommandResult{127, ""};
      });
  EXPECT_EQ(failed.details,
            "Command failed (127): pkexec /bin/sh (install the domain blocking helper)\n");
  EXPECT_EQ(client.lastStatus().lastErrorDescription, failed.error);
}

TEST(DomainBlockHelperInstaller, QuotesShellWords) {
  EXPECT_EQ(shellQuoted("a'b"), "'a'\\''b'");
  const auto result = runDomainBlockCommand("/bin/sh", {"-c", "cat; echo err >&2; exit 3"}, "in\n");
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_EQ(result.output, "in\nerr\n");
}

}  // namespace
}  // namespace kelvra
