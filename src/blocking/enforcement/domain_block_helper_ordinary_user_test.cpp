// The root helper as root and the application's client as ordinary users,
// the way the installed service and the application run them. Everything
// lives under a private copy of the layout (etc, var/lib, usr/local, the
// users' homes) in a temporary root. Needs root to switch users; skips with
// the reason where it cannot.

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iomanip>
#include <set>
#include <sstream>
#include <thread>

#include "blocking/enforcement/blocking_diagnostics.h"
#include "blocking/enforcement/blocking_helper_status_provider.h"
#include "blocking/enforcement/domain_block_helper_installer.h"
#include "blocking/enforcement/domain_block_hosts_file.h"
#include "blocking/enforcement/helper_test_world.h"
#include "blocking/enforcement/privileged_domain_block_helper_client.h"
#include "tests/support/temp_dir.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;
using testing::permissionsOf;
using testing::readFile;
using testing::writeFile;
using Set = std::set<std::string>;

constexpr double kGeneratedAt = 1700000000;

// Ids with no account behind them: ordinary users as far as the kernel and
// the helper's ownership checks are concerned, and nothing to clean up.
std::vector<uid_t> unusedUserIds(std::size_t count) {
  std::vector<uid_t> ids;
  for (uid_t id = 61000; id < 62000 && ids.size() < count; ++id) {
    if (!::getpwuid(id) && !::getgrgid(id)) ids.push_back(id);
  }
  return ids;
}

// One account: its home and data folder, and where its helper lives in the
// private root (the production layout, moved under that root).
struct Account {
  uid_t uid = 0;
  fs::path home;
  DomainBlockSystemPaths paths;
  DomainBlockLaunchDaemonConfiguration configuration;

  PrivilegedDomainBlockHelperClient client() const {
    return PrivilegedDomainBlockHelperClient(paths, configuration, "1.0", Clock::system());
  }
  fs::path trigger() const { return configuration.stateDirectory / "request.trigger"; }
};

class HelperAsRootClientAsUser : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) {
      GTEST_SKIP() << "Needs root: the helper runs as root and the clients as other users.";
    }
    const auto ids = unusedUserIds(2);
    if (ids.size() < 2)
      GTEST_SKIP() << "No two free user ids between 61000 and 62000 for ordinary users.";

    // Not TMPDIR: the test world's folder is private to root. The test
    // world's shared folder is removed even when the test is killed.
    const char* shared = std::getenv("KELVRA_TEST_SHARED_TMPDIR");
    std::string pattern = std::string(shared ? shared : "/tmp") + "/kelvra-helper-root.XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root = pattern;
    fs::permissions(root, fs::perms(0755));
    fs::create_directories(root / "etc");
    writeFile(root / "etc/hosts", kUserHosts);
    ::chmod((root / "etc/hosts").c_str(), 0644);
    fs::create_directories(root / "bin");
    writeFile(root / "bin/systemctl", "#!/bin/sh\nexit 0\n");
    ::chmod((root / "bin/systemctl").c_str(), 0755);
    fs::create_directories(root / "tmp");

    first = makeAccount(ids[0]);
    second = makeAccount(ids[1]);
    if (!asUser(first, [] { return std::string(); }).empty()) {
      GTEST_SKIP() << "Cannot switch to an ordinary user here (no setuid in this container?).";
    }
  }

  void TearDown() override {
    std::error_code error;
    if (!root.empty()) fs::remove_all(root, error);
  }

  fs::path underRoot(const fs::path& path) const { return root / path.relative_path(); }

  Account makeAccount(uid_t uid) {
    Account account;
    account.uid = uid;
    account.home = root / "home" / std::to_string(uid);
    const auto data = account.home / ".local/share/kelvra";
    fs::create_directories(data);
    for (auto dir = data; dir != root / "home"; dir = dir.parent_path()) {
      EXPECT_EQ(::chown(dir.c_str(), uid, uid), 0);
    }
    fs::permissions(data, fs::perms(0700));

    account.paths.hostsPath = root / "etc/hosts";
    account.paths.hostsMarkers = DomainBlockHostsMarkers::forOwner(uid);
    account.paths.pfAnchorRoot = underRoot(account.paths.pfAnchorRoot);
    account.paths.pfAnchorPath = underRoot(account.paths.pfAnchorPath);
    account.paths.hostnamePath = underRoot(account.paths.hostnamePath);
    account.paths.packageSourcesDirectory = underRoot(account.paths.packageSourcesDirectory);
    auto& c = account.configuration;
    c = DomainBlockLaunchDaemonConfiguration::forUser(uid, data);
    for (auto* path : {&c.statusRoot, &c.statusDirectory, &c.helperScriptPath, &c.serviceUnitPath,
                       &c.pathUnitPath, &c.hostsLockPath, &c.legacyHelperScriptPath}) {
      *path = underRoot(*path);
    }
    return account;
  }

  // "Set up helper once" / "Repair helper": the client's part as the user,
  // then the installation's root shell as root (pkexec's part) with a
  // systemctl that does nothing.
  std::string install(const Account& account) {
    const auto prepared = asUser(account, [&] {
      const auto client = account.client();
      client.ensureStateDirectory();
      client.discardPendingRequest();
      return std::string();
    });
    if (!prepared.empty()) return prepared;
    auto rootSide = account.client();
    const auto installed = installDomainBlockHelper(
        rootSide,
        [this](const std::string&, const std::vector<std::string>&, const std::string& input) {
          return runDomainBlockCommand(
              "/usr/bin/env",
              {"PATH=" + (root / "bin").string() + ":/usr/bin:/bin", "/bin/sh", "-s"}, input);
        });
    // The installer's own client steps ran as root here; the trigger is the user's.
    (void)!::chown(account.trigger().c_str(), account.uid, account.uid);
    return installed.error.empty() ? std::string() : installed.error + "\n" + installed.details;
  }

  // Runs `body` in a child switched to the account's user and returns what
  // it returned (an exception's text on failure). Meanwhile this process
  // plays the account's path unit: whenever its trigger changes, it runs the
  // account's helper as root.
  std::string asUser(const Account& account, std::function<std::string()> body) {
    int channel[2];
    if (::pipe(channel) != 0) return "pipe failed";
    const pid_t child = ::fork();
    if (child < 0) return "fork failed";
    if (child == 0) {
      ::close(channel[0]);
      std::string answer;
      if (::setgroups(0, nullptr) != 0 || ::setgid(account.uid) != 0 ||
          ::setuid(account.uid) != 0 || ::getuid() == 0) {
        answer = "could not switch user";
      } else {
        ::umask(022);
        try {
          answer = body();
        } catch (const std::exception& error) {
          answer = error.what();
        }
      }
      (void)!::write(channel[1], answer.data(), answer.size());
      ::_exit(0);
    }
    ::close(channel[1]);
    std::string lastTrigger = triggerText(account);
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
      if (const auto trigger = triggerText(account); trigger != lastTrigger) {
        lastTrigger = trigger;
        EXPECT_NE(runHelper(account), testing::kHung);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::string answer;
    char buffer[4096];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, n);
    ::close(channel[0]);
    return answer;
  }

  std::string triggerText(const Account& account) const {
    std::error_code error;
    return fs::exists(account.trigger(), error) ? readFile(account.trigger()) : std::string();
  }

  // As the service runs it: root, a strict umask, the account's script;
  // with `sandboxed`, also inside the sandbox its unit asks for.
  int runHelper(const Account& account) const {
    const std::string run = "umask 077; TMPDIR='" + (root / "tmp").string() + "' /bin/sh '" +
                            account.configuration.helperScriptPath.string() + "' '" +
                            account.configuration.stateDirectory.string() + "'";
    const std::string log = " 2>>'" + (root / "helper.log").string() + "'";
    return testing::runShellWithin(sandboxed ? inUnitSandbox(account, run) + log : run + log);
  }

  // The unit's sandbox as far as the helper can tell, built from the unit's
  // own lines: a mount namespace where the private root is read-only but for
  // ReadWritePaths, the home folders an empty read-only tmpfs but for
  // BindReadOnlyPaths, a private TMPDIR, no network, and only the
  // capabilities of CapabilityBoundingSet, without new privileges.
  std::string inUnitSandbox(const Account& account, const std::string& command) const {
    const auto unit = readFile(account.configuration.serviceUnitPath);
    const auto words = [&unit](const std::string& key) {
      std::vector<std::string> found;
      const auto at = unit.find("\n" + key + "=");
      if (at == std::string::npos) return found;
      const auto start = at + key.size() + 2;
      std::istringstream line(unit.substr(start, unit.find('\n', start) - start));
      for (std::string word; line >> std::quoted(word);)
        found.push_back(word.starts_with("-") ? word.substr(1) : word);
      return found;
    };
    const auto q = [](const std::string& text) { return shellQuoted(text); };
    std::string script = "set -e\nmount --bind " + q(root) + " " + q(root) +
                         "\nmount -o remount,bind,ro " + q(root) + "\n";
    for (const auto& path : words("ReadWritePaths")) {
      script += "if [ -e " + q(path) + " ]; then mount --bind " + q(path) + " " + q(path) +
                "; mount -o remount,bind,rw " + q(path) + " " + q(path) + "; fi\n";
    }
    script += "stage=$(mktemp -d)\n";
    const auto binds = words("BindReadOnlyPaths");
    for (std::size_t i = 0; i < binds.size(); ++i) {
      script += "mkdir \"$stage/" + std::to_string(i) + "\"; mount --bind " + q(binds[i]) +
                " \"$stage/" + std::to_string(i) + "\"\n";
    }
    script += "mount -t tmpfs tmpfs " + q(root / "home") + "\n";
    for (std::size_t i = 0; i < binds.size(); ++i) {
      script += "mkdir -p " + q(binds[i]) + "; mount --move \"$stage/" + std::to_string(i) + "\" " +
                q(binds[i]) + "; mount -o remount,bind,ro " + q(binds[i]) + "\n";
    }
    script += "mount -o remount,ro " + q(root / "home") + "\nmount -t tmpfs tmpfs " +
              q(root / "tmp") + "\n";
    std::string capabilities = "-all";
    for (auto capability : words("CapabilityBoundingSet")) {
      std::transform(capability.begin(), capability.end(), capability.begin(), ::tolower);
      capabilities += ",+" + capability.substr(4);
    }
    script += "exec setpriv --no-new-privs --inh-caps=-all --bounding-set=" + capabilities +
              " /bin/sh -c " + q(command) + "\n";
    return "unshare --mount --net --ipc --propagation private /bin/sh -c " + q(script);
  }

  // One switch on the blocking screen: the client applies the whole set.
  std::string applyAs(const Account& account, std::vector<std::string> domains) {
    return asUser(account, [&account, domains] {
      auto result =
          account.client().apply(DomainBlockDesiredState::make(domains, {}, kGeneratedAt));
      return result.status.lastErrorDescription.value_or("");
    });
  }

  // The status as the account's application reads it, carried back over the
  // pipe as "state|problem|error".
  DomainBlockHelperStatus statusAs(const Account& account) {
    return parsedStatus(asUser(account, [&account] {
      const auto status = account.client().status();
      return std::string(rawValue(status.installState)) + "|" + status.installProblem.value_or("") +
             "|" + status.lastErrorDescription.value_or("");
    }));
  }

  static DomainBlockHelperStatus parsedStatus(const std::string& text) {
    DomainBlockHelperStatus status;
    const auto bar = text.find('|');
    const auto secondBar = text.find('|', bar + 1);
    const auto state = text.substr(0, bar);
    for (auto s :
         {DomainBlockHelperInstallState::notInstalled, DomainBlockHelperInstallState::installed,
          DomainBlockHelperInstallState::needsUpgrade,
          DomainBlockHelperInstallState::unavailable}) {
      if (rawValue(s) == state) status.installState = s;
    }
    if (bar == std::string::npos || secondBar == std::string::npos) {
      status.lastErrorDescription = text;
      return status;
    }
    if (const auto problem = text.substr(bar + 1, secondBar - bar - 1); !problem.empty())
      status.installProblem = problem;
    if (const auto error = text.substr(secondBar + 1); !error.empty())
      status.lastErrorDescription = error;
    return status;
  }

  // The domains an account's block sends to the sink, without variants.
  Set blockedBy(const Account& account) const {
    const auto owned = DomainBlockHostsFile::ownedBlock(readFile(account.paths.hostsPath),
                                                        account.paths.hostsMarkers);
    Set names;
    for (const auto& entry : owned.entries) {
      if (entry.hostname.find("www.") != 0 &&
          std::count(entry.hostname.begin(), entry.hostname.end(), '.') == 1) {
        names.insert(entry.hostname);
      }
    }
    return names;
  }

  void expectReadableLayout(const Account& account) const {
    const auto& c = account.configuration;
    for (const auto& dir : {account.paths.pfAnchorRoot, account.paths.pfAnchorPath.parent_path(),
                            c.statusRoot, c.statusDirectory.parent_path(), c.statusDirectory}) {
      EXPECT_EQ(permissionsOf(dir), 0755u) << dir;
    }
    EXPECT_EQ(permissionsOf(c.statusDirectory / "status.env"), 0644u);
    EXPECT_EQ(permissionsOf(account.paths.pfAnchorPath), 0644u);
    EXPECT_EQ(permissionsOf(c.hostsLockPath), 0600u);
  }

  std::string log() const {
    std::error_code error;
    return fs::exists(root / "helper.log", error) ? readFile(root / "helper.log") : std::string();
  }

  static constexpr const char* kUserHosts = "127.0.0.1 localhost\n::1 localhost\n";
  bool sandboxed = false;
  fs::path root;
  Account first;
  Account second;
};

// Two accounts block, change and clear sites in turn; neither's apply,
// repair or removal touches the other's block.
TEST_F(HelperAsRootClientAsUser, TwoAccountsKeepTheirOwnBlocks) {
  ASSERT_EQ(install(first), "");
  EXPECT_EQ(applyAs(first, {"example.com", "example.org"}), "") << log();
  EXPECT_EQ(blockedBy(first), (Set{"example.com", "example.org"}));
  expectReadableLayout(first);

  ASSERT_EQ(install(second), "");
  EXPECT_EQ(applyAs(second, {"second.com"}), "") << log();
  EXPECT_EQ(blockedBy(second), Set{"second.com"});
  EXPECT_EQ(blockedBy(first), (Set{"example.com", "example.org"}));

  // The first account's helper still serves it after the second's install.
  EXPECT_EQ(statusAs(first).installState, DomainBlockHelperInstallState::installed);
  EXPECT_EQ(applyAs(first, {"example.com", "example.net"}), "") << log();
  EXPECT_EQ(blockedBy(first), (Set{"example.com", "example.net"}));
  EXPECT_EQ(blockedBy(second), Set{"second.com"});

  // The second repairs (installs again) and changes; the first's block stays.
  ASSERT_EQ(install(second), "");
  EXPECT_EQ(blockedBy(first), (Set{"example.com", "example.net"}));
  EXPECT_EQ(applyAs(second, {"second.com", "second.org"}), "");
  EXPECT_EQ(applyAs(first, {"example.net"}), "");
  EXPECT_EQ(blockedBy(first), Set{"example.net"});
  EXPECT_EQ(blockedBy(second), (Set{"second.com", "second.org"}));

  // A request file owned by the other account is refused, never read.
  const auto hostsBlock = first.configuration.stateDirectory / "hosts-block";
  ASSERT_EQ(::chown(hostsBlock.c_str(), second.uid, second.uid), 0);
  EXPECT_EQ(runHelper(first), 1);
  EXPECT_NE(
      log().find("refused request file hosts-block: owned by user " + std::to_string(second.uid)),
      std::string::npos);
  EXPECT_EQ(blockedBy(first), Set{"example.net"});

  // The second clears: the first's block stays; then the first clears and
  // the file is as it was.
  EXPECT_EQ(applyAs(second, {}), "");
  EXPECT_EQ(blockedBy(second), Set{});
  EXPECT_EQ(blockedBy(first), Set{"example.net"});
  EXPECT_EQ(applyAs(first, {}), "");
  EXPECT_EQ(readFile(first.paths.hostsPath), kUserHosts);
  for (const auto* account : {&first, &second}) {
    const auto status = statusAs(*account);
    EXPECT_EQ(status.installState, DomainBlockHelperInstallState::installed);
    EXPECT_EQ(status.lastErrorDescription, std::nullopt);
    expectReadableLayout(*account);
  }
  EXPECT_EQ(permissionsOf(first.paths.hostsPath), 0644u);
}

// The hosts file serves every account and root: an account's website block
// never changes a name the computer maps itself, and no account can fill the
// shared file so that another's changes and clears stop.
TEST_F(HelperAsRootClientAsUser, OneAccountsBlocksCannotBreakTheMachine) {
  const std::string machine = std::string(kUserHosts) + "192.168.1.5 nas.local\n";
  writeFile(first.paths.hostsPath, machine);
  ASSERT_EQ(install(first), "");
  ASSERT_EQ(install(second), "");

  // A block naming the NAS leaves it as the machine maps it, for everyone;
  // the status says what was left out.
  EXPECT_EQ(applyAs(first, {"nas.local", "example.com"}), "") << log();
  EXPECT_EQ(blockedBy(first), Set{"example.com"});
  auto hosts = readFile(first.paths.hostsPath);
  EXPECT_TRUE(hosts.starts_with(machine)) << hosts;
  EXPECT_EQ(DomainBlockHostsFile::ownedBlock(hosts, first.paths.hostsMarkers)
                .entries.count({"0.0.0.0", "nas.local"}),
            0u);
  const auto skippedOf = [this](const Account& account) {
    return asUser(account, [&account] {
      std::string names;
      for (const auto& name : account.client().status().skippedDomains) names += name + " ";
      return names;
    });
  };
  EXPECT_EQ(skippedOf(first), "nas.local ");
  // The application left out the same names: asking again changes nothing,
  // so nothing is sent.
  const auto trigger = readFile(first.trigger());
  EXPECT_EQ(applyAs(first, {"nas.local", "example.com"}), "");
  EXPECT_EQ(readFile(first.trigger()), trigger);
  // Its row still reads the name as left out: the screen applies the rule
  // itself, whatever the helper was last asked.
  EXPECT_EQ(asUser(first,
                   [&] {
                     auto client = first.client();
                     LiveBlockingHelperStatusProvider screens(&client);
                     return screens.reservedNames().contains("NAS.local.") ? std::string()
                                                                           : std::string("not left out");
                   }),
            "");

  // The other account asks its helper by hand, past its application: for the
  // machine's own names, and for as much as a request file may hold.
  const auto staged = [&](const std::vector<std::string>& names, std::size_t bytes) {
    const auto& m = second.paths.hostsMarkers;
    std::string block = m.begin + "\n";
    for (const auto& name : names) block += "0.0.0.0\t" + name + "\n";
    for (int i = 0; block.size() < bytes; ++i)
      block += "0.0.0.0\tfill" + std::to_string(i) + ".example.org\n";
    return block + m.end + "\n";
  };
  const auto askByHand = [&](const std::string& id, const std::string& block) {
    return asUser(second, [&] {
      auto rules = DomainBlockRuleCompiler().compile(
          DomainBlockDesiredState::make({"second.org"}, {}, kGeneratedAt));
      rules.hostsBlock = block;
      const auto client = second.client();
      client.writeRequest(id, rules, false, true);
      try {
        client.waitForStatus(id, 60);
      } catch (const DomainBlockHelperError&) {
        // A refusal: its status is read below.
      }
      return std::string();
    });
  };
  // Each machine name in every spelling a resolver takes for it: the helper
  // skips them all and lists each once, in one form.
  char machineName[256] = {};
  ASSERT_EQ(::gethostname(machineName, sizeof machineName - 1), 0);
  std::string lowerMachine = machineName;
  std::string upperMachine = machineName;
  for (auto& c : lowerMachine) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (auto& c : upperMachine) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::vector<std::string> spellings{"nas.local",  "NAS.LOCAL.",     "nas.local.", "Nas.Local",
                                     "localhost",  "LOCALHOST.",     "Dev.Localhost.",
                                     "second.org", "Second.ORG."};
  Set skippedNames{"dev.localhost", "localhost", "nas.local"};
  if (lowerMachine.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-.") == std::string::npos) {
    spellings.insert(spellings.end(), {upperMachine + ".", lowerMachine});
    skippedNames.insert(lowerMachine);
  }
  ASSERT_EQ(askByHand("BY-HAND-1", staged(spellings, 0)), "");
  EXPECT_EQ(blockedBy(second), Set{"second.org"});
  std::string skipped;  // sorted, as the status lists them
  for (const auto& name : skippedNames) skipped += name + " ";
  EXPECT_EQ(skippedOf(second), skipped);
  ASSERT_EQ(askByHand("BY-HAND-2", staged({}, 2097000)), "");
  EXPECT_EQ(blockedBy(second), Set{"second.org"});
  EXPECT_NE(statusAs(second).lastErrorDescription.value_or("").find("256 KiB one account may use"),
            std::string::npos);
  EXPECT_LT(readFile(first.paths.hostsPath).size(), 64u * 1024);

  // Neither stops the first account's changes, nor its clear.
  EXPECT_EQ(applyAs(first, {"example.com", "example.net"}), "") << log();
  EXPECT_EQ(blockedBy(first), (Set{"example.com", "example.net"}));
  EXPECT_EQ(applyAs(first, {}), "") << log();
  EXPECT_EQ(blockedBy(first), Set{});
  EXPECT_EQ(statusAs(first).lastErrorDescription, std::nullopt);
  // Nor does its own application send more than it may.
  std::vector<std::string> many;
  for (int i = 0; i < 2000; ++i) many.push_back("site" + std::to_string(i) + ".example.com");
  EXPECT_NE(applyAs(first, many).find("one account may use"), std::string::npos);
  EXPECT_EQ(blockedBy(first), Set{});
}

// The layout of earlier versions: one script shared by all accounts (serving
// the one that installed it last), per-account units running it, and one
// unmarked block in the hosts file. Each account is told the truth until it
// upgrades; the upgrade of the account that script served keeps its blocks.
TEST_F(HelperAsRootClientAsUser, MigratesTheSharedHelperOfEarlierVersions) {
  const auto legacyScript = first.configuration.legacyHelperScriptPath;
  fs::create_directories(legacyScript.parent_path());
  writeFile(legacyScript, "#!/bin/sh\nset -eu\n\nHELPER_VERSION=\"2\"\nREQUEST_OWNER_UID=\"" +
                              std::to_string(first.uid) + "\"\nexit 0\n");
  for (const auto* account : {&first, &second}) {
    auto values = DomainBlockHelperScriptValues::from(account->paths, account->configuration);
    values.helperScriptPath = legacyScript;
    fs::create_directories(account->configuration.serviceUnitPath.parent_path());
    writeFile(account->configuration.serviceUnitPath, domainBlockHelperServiceUnit(values));
    writeFile(account->configuration.pathUnitPath, domainBlockHelperPathUnit(values));
  }
  const auto legacyRules =
      DomainBlockRuleCompiler()
          .withHostsMarkers(DomainBlockHostsMarkers::legacy())
          .compile(DomainBlockDesiredState::make({"old.com"}, {}, kGeneratedAt));
  writeFile(first.paths.hostsPath, std::string(kUserHosts) + "\n" + legacyRules.hostsBlock);
  // The last request the shared helper answered, still in the request folder.
  ASSERT_EQ(asUser(first,
                   [&] {
                     first.client().writeRequest("OLD", legacyRules, false, true);
                     return std::string();
                   }),
            "");

  auto status = statusAs(first);
  EXPECT_EQ(status.installState, DomainBlockHelperInstallState::needsUpgrade);
  EXPECT_NE(status.installProblem.value_or("").find("all accounts on this computer share"),
            std::string::npos);
  status = statusAs(second);
  EXPECT_EQ(status.installState, DomainBlockHelperInstallState::needsUpgrade);
  EXPECT_NE(status.installProblem.value_or("").find("for another account"), std::string::npos);
  // A change cannot go through the shared helper: said so, nothing written.
  EXPECT_NE(applyAs(second, {"second.com"}).find("for another account"), std::string::npos);
  EXPECT_EQ(blockedBy(second), Set{});

  // The first account upgrades: its blocks are kept, now under its markers.
  ASSERT_EQ(install(first), "") << log();
  const auto hosts = readFile(first.paths.hostsPath);
  EXPECT_EQ(hosts.find(DomainBlockHostsMarkers::legacy().begin), std::string::npos) << hosts;
  EXPECT_EQ(blockedBy(first), Set{"old.com"});
  status = statusAs(first);
  EXPECT_EQ(status.installState, DomainBlockHelperInstallState::installed);
  EXPECT_EQ(status.lastErrorDescription, std::nullopt);
  EXPECT_TRUE(fs::exists(legacyScript));  // the second account's units still run it

  EXPECT_EQ(applyAs(first, {"old.com", "new.com"}), "") << log();
  EXPECT_EQ(blockedBy(first), (Set{"old.com", "new.com"}));

  // The second upgrades: nothing of the first's is taken; the shared script
  // goes once no unit runs it.
  ASSERT_EQ(install(second), "");
  EXPECT_FALSE(fs::exists(legacyScript));
  EXPECT_EQ(applyAs(second, {"second.com"}), "");
  EXPECT_EQ(blockedBy(second), Set{"second.com"});
  EXPECT_EQ(blockedBy(first), (Set{"old.com", "new.com"}));
}

// Inside the sandbox its unit asks for, the helper still applies, changes
// and clears the account's blocks: what it writes is all in the unit's
// writable paths, what it reads in its one visible home folder.
TEST_F(HelperAsRootClientAsUser, TheUnitsSandboxLeavesTheHelperWhatItNeeds) {
  if (testing::runShellWithin("unshare --mount --net --ipc --propagation private true") != 0) {
    GTEST_SKIP() << "Cannot make mount and network namespaces here, so the unit's sandbox cannot "
                    "be rebuilt.";
  }
  ASSERT_EQ(install(first), "");
  ASSERT_EQ(install(second), "");
  EXPECT_EQ(applyAs(second, {"second.com"}), "");
  sandboxed = true;
  EXPECT_EQ(applyAs(first, {"example.com", "example.org"}), "") << log();
  EXPECT_EQ(blockedBy(first), (Set{"example.com", "example.org"}));
  EXPECT_EQ(applyAs(first, {"example.net"}), "") << log();
  EXPECT_EQ(blockedBy(first), Set{"example.net"});
  EXPECT_EQ(blockedBy(second), Set{"second.com"});
  expectReadableLayout(first);

  // The sandbox bites: the helper's own script cannot be changed, and the
  // other account's request folder is not even there to be read.
  const auto inSandbox = [&](const std::string& command) {
    return testing::runShellWithin(inUnitSandbox(first, command) + " 2>/dev/null");
  };
  const auto ownScript = shellQuoted(first.configuration.helperScriptPath.string());
  EXPECT_EQ(inSandbox("test -r " + ownScript), 0);
  EXPECT_NE(inSandbox("echo >>" + ownScript), 0);
  EXPECT_EQ(inSandbox("cat " + shellQuoted(first.trigger().string())), 0);
  EXPECT_NE(inSandbox("cat " + shellQuoted(second.trigger().string())), 0);

  EXPECT_EQ(applyAs(first, {}), "") << log();
  EXPECT_EQ(blockedBy(first), Set{});
  EXPECT_EQ(blockedBy(second), Set{"second.com"});
  EXPECT_EQ(statusAs(first).lastErrorDescription, std::nullopt);
}

TEST_F(HelperAsRootClientAsUser, FoldersLeftPrivateAreReportedAndMended) {
  ASSERT_EQ(install(first), "");
  ASSERT_EQ(applyAs(first, {"example.com"}), "");
  const auto& c = first.configuration;
  const auto& paths = first.paths;
  // What an older helper left behind: its folders created under umask 077.
  for (const auto& dir : {paths.pfAnchorRoot, paths.pfAnchorPath.parent_path(), c.statusRoot,
                          c.statusDirectory.parent_path(), c.statusDirectory}) {
    fs::permissions(dir, fs::perms(0700));
  }

  // The diagnostics name the file the application cannot read.
  const auto statusFile = c.statusDirectory / "status.env";
  const auto seen = asUser(first, [&] {
    const auto files = DomainBlockingManagedFileInspector(paths, statusFile).inspect();
    return std::string(files.helperStatusFile.state == ManagedFileState::unreadable ? "status " : "") +
           files.helperStatusFile.detail.value_or("");
  });
  EXPECT_EQ(seen, "status Unable to read " + statusFile.string() + " (Permission denied).");

  // An unreadable anchor does not hold up the hosts file; the helper mends the modes.
  EXPECT_EQ(applyAs(first, {"example.com", "example.org"}), "");
  EXPECT_EQ(blockedBy(first), (Set{"example.com", "example.org"}));
  expectReadableLayout(first);

  // Repair (installing again) mends them as well.
  for (const auto& dir : {paths.pfAnchorRoot, c.statusDirectory})
    fs::permissions(dir, fs::perms(0700));
  ::chmod(paths.pfAnchorPath.c_str(), 0600);
  ASSERT_EQ(install(first), "");
  expectReadableLayout(first);
  EXPECT_EQ(applyAs(first, {}), "");
  EXPECT_EQ(blockedBy(first), Set{});
}

}  // namespace
}  // namespace kelvra
