// The root helper as root and the application's client as an ordinary user,
// the way the installed service and the application run them. Everything
// lives under a private copy of the layout (etc, var/lib, the user's home)
// in a temporary root. Needs root to switch users; skips with the reason
// where it cannot.

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>

#include "blocking/enforcement/blocking_diagnostics.h"
#include "blocking/enforcement/domain_block_helper_installer.h"
#include "blocking/enforcement/domain_block_hosts_file.h"
#include "blocking/enforcement/privileged_domain_block_helper_client.h"
#include "tests/support/temp_dir.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;
using testing::permissionsOf;
using testing::readFile;
using testing::writeFile;

constexpr double kGeneratedAt = 1700000000;

// An id with no account behind it: an ordinary user as far as the kernel and
// the helper's ownership checks are concerned, and nothing to clean up.
std::optional<std::pair<uid_t, gid_t>> unusedUserId() {
  for (uid_t id = 61000; id < 62000; ++id) {
    if (!::getpwuid(id) && !::getgrgid(id)) return std::pair{id, static_cast<gid_t>(id)};
  }
  return std::nullopt;
}

class HelperAsRootClientAsUser : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) {
      GTEST_SKIP() << "Needs root: the helper runs as root and the client as another user.";
    }
    const auto ids = unusedUserId();
    if (!ids) GTEST_SKIP() << "No free user id between 61000 and 62000 for an ordinary user.";
    uid = ids->first;
    gid = ids->second;
    if (!asUser([] { return std::string(); }).empty()) {
      GTEST_SKIP() << "Cannot switch to an ordinary user here (no setuid in this container?).";
    }

    // /tmp, not TMPDIR: the test world's folder is private to root.
    std::string pattern = "/tmp/kelvra-helper-root.XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root = pattern;
    fs::permissions(root, fs::perms(0755));

    fs::create_directories(root / "etc");
    writeFile(root / "etc/hosts", kUserHosts);
    ::chmod((root / "etc/hosts").c_str(), 0644);
    home = root / "home/user";
    fs::create_directories(home / ".local/share/kelvra");
    for (const auto& dir : {home, home / ".local", home / ".local/share", home / ".local/share/kelvra"}) {
      ASSERT_EQ(::chown(dir.c_str(), uid, gid), 0);
    }
    fs::permissions(home / ".local/share/kelvra", fs::perms(0700));

    paths.hostsPath = root / "etc/hosts";
    paths.pfAnchorRoot = root / "etc/kelvra";
    paths.pfAnchorPath = root / "etc/kelvra/pf.anchors/com.vantrell.kelvra";
    configuration.stateDirectory = home / ".local/share/kelvra/DomainBlockHelper";
    configuration.statusRoot = root / "var/lib/kelvra";
    configuration.statusDirectory = configuration.statusRoot / "domain-block-helper" / std::to_string(uid);
    configuration.helperScriptPath = root / "usr/local/libexec/kelvra/helper";
    configuration.serviceUnitPath = root / "etc/systemd/system/helper.service";
    configuration.pathUnitPath = root / "etc/systemd/system/helper.path";
    fs::create_directories(root / "bin");
    writeFile(root / "bin/systemctl", "#!/bin/sh\nexit 0\n");
    ::chmod((root / "bin/systemctl").c_str(), 0755);
    fs::create_directories(root / "tmp");

    // The application creates its state folder before the root shell runs.
    ASSERT_EQ(asUser([this] {
                client().ensureStateDirectory();
                return std::string();
              }),
              "");
    ASSERT_EQ(install(), "");
  }

  void TearDown() override {
    std::error_code error;
    if (!root.empty()) fs::remove_all(root, error);
  }

  PrivilegedDomainBlockHelperClient client() const {
    return PrivilegedDomainBlockHelperClient(paths, configuration, "1.0", Clock::system());
  }

  // The installation's root shell, run as root (pkexec's part) with a
  // systemctl that does nothing.
  std::string install() {
    PrivilegedDomainBlockHelperClient rootSide(paths, configuration, "1.0", Clock::system());
    auto values = DomainBlockHelperScriptValues::from(paths, configuration, uid);
    values.nscdPath = root / "missing";
    values.resolvectlPath = root / "missing";
    return installDomainBlockHelper(rootSide, uid,
                                    [this](const std::string&, const std::vector<std::string>&,
                                           const std::string& input) {
                                      return runDomainBlockCommand(
                                          "/usr/bin/env",
                                          {"PATH=" + (root / "bin").string() + ":/usr/bin:/bin", "/bin/sh", "-s"},
                                          input);
                                    });
  }

  // Runs `body` in a child switched to the ordinary user and returns what it
  // returned (an exception's text on failure). Meanwhile this process plays
  // the path unit: whenever the trigger changes, it runs the helper as root.
  std::string asUser(std::function<std::string()> body) {
    int channel[2];
    if (::pipe(channel) != 0) return "pipe failed";
    const pid_t child = ::fork();
    if (child < 0) return "fork failed";
    if (child == 0) {
      ::close(channel[0]);
      std::string answer;
      if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0 || ::getuid() == 0) {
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
    std::string lastTrigger = triggerText();
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
      if (const auto trigger = triggerText(); trigger != lastTrigger) {
        lastTrigger = trigger;
        runHelper();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::string answer;
    char buffer[4096];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, n);
    ::close(channel[0]);
    return answer;
  }

  std::string triggerText() const {
    std::error_code error;
    const auto trigger = configuration.stateDirectory / "request.trigger";
    return fs::exists(trigger, error) ? readFile(trigger) : std::string();
  }

  // As the service runs it: root, a strict umask, the installed script.
  void runHelper() const {
    const std::string command = "umask 077; TMPDIR='" + (root / "tmp").string() + "' /bin/sh '" +
                                configuration.helperScriptPath.string() + "' '" +
                                configuration.stateDirectory.string() + "' 2>>'" + (root / "helper.log").string() +
                                "'";
    (void)!std::system(command.c_str());
  }

  // One switch on the blocking screen: the client applies the whole set.
  std::string applyAsUser(std::vector<std::string> domains) {
    return asUser([this, domains] {
      auto result = client().apply(DomainBlockDesiredState::make(domains, {}, kGeneratedAt));
      return result.status.lastErrorDescription.value_or("");
    });
  }

  // The hosts names the owned block sends to the sink, without variants.
  std::set<std::string> blockedDomains() const {
    const auto owned = DomainBlockHostsFile::ownedBlock(readFile(paths.hostsPath));
    std::set<std::string> names;
    for (const auto& entry : owned.entries) {
      if (entry.hostname.find("www.") != 0 && std::count(entry.hostname.begin(), entry.hostname.end(), '.') == 1) {
        names.insert(entry.hostname);
      }
    }
    return names;
  }

  void expectReadableLayout() const {
    for (const auto& dir : {paths.pfAnchorRoot, paths.pfAnchorPath.parent_path(), configuration.statusRoot,
                            configuration.statusDirectory.parent_path(), configuration.statusDirectory}) {
      EXPECT_EQ(permissionsOf(dir), 0755u) << dir;
    }
    EXPECT_EQ(permissionsOf(configuration.statusDirectory / "status.env"), 0644u);
    EXPECT_EQ(permissionsOf(paths.pfAnchorPath), 0644u);
  }

  static constexpr const char* kUserHosts = "127.0.0.1 localhost\n::1 localhost\n";
  uid_t uid = 0;
  gid_t gid = 0;
  fs::path root;
  fs::path home;
  DomainBlockSystemPaths paths;
  DomainBlockLaunchDaemonConfiguration configuration;
};

TEST_F(HelperAsRootClientAsUser, EveryStepReachesTheHostsFile) {
  using Set = std::set<std::string>;
  EXPECT_EQ(applyAsUser({"example.com", "example.org"}), "") << readFile(root / "helper.log");
  EXPECT_EQ(blockedDomains(), (Set{"example.com", "example.org"}));
  expectReadableLayout();

  EXPECT_EQ(applyAsUser({"example.com", "example.net"}), "");
  EXPECT_EQ(blockedDomains(), (Set{"example.com", "example.net"}));

  EXPECT_EQ(applyAsUser({"example.net"}), "");  // one switched off
  EXPECT_EQ(blockedDomains(), Set{"example.net"});

  EXPECT_EQ(applyAsUser({}), "");  // cleared
  EXPECT_EQ(readFile(paths.hostsPath), std::string(kUserHosts) + "\n");

  // On and off again: nothing left over from the first round gets in the way.
  EXPECT_EQ(applyAsUser({"example.org"}), "");
  EXPECT_EQ(blockedDomains(), Set{"example.org"});
  EXPECT_EQ(applyAsUser({}), "");
  EXPECT_EQ(blockedDomains(), Set{});
  expectReadableLayout();
  EXPECT_EQ(permissionsOf(paths.hostsPath), 0644u);
}

TEST_F(HelperAsRootClientAsUser, FoldersLeftPrivateAreReportedAndMended) {
  ASSERT_EQ(applyAsUser({"example.com"}), "");
  // What an older helper left behind: its folders created under umask 077.
  for (const auto& dir : {paths.pfAnchorRoot, paths.pfAnchorPath.parent_path(), configuration.statusRoot,
                          configuration.statusDirectory.parent_path(), configuration.statusDirectory}) {
    fs::permissions(dir, fs::perms(0700));
  }

  // The diagnostics name the file the application cannot read.
  const auto statusFile = configuration.statusDirectory / "status.env";
  const auto seen = asUser([this, statusFile] {
    const auto files = DomainBlockingManagedFileInspector(paths, statusFile).inspect();
    return std::string(files.helperStatusFile.state == ManagedFileState::unreadable ? "status " : "") +
           files.helperStatusFile.detail.value_or("");
  });
  EXPECT_EQ(seen, "status Unable to read " + statusFile.string() + " (Permission denied).");

  // An unreadable anchor does not hold up the hosts file; the helper mends the modes.
  EXPECT_EQ(applyAsUser({"example.com", "example.org"}), "");
  EXPECT_EQ(blockedDomains(), (std::set<std::string>{"example.com", "example.org"}));
  expectReadableLayout();

  // Repair (installing again) mends them as well.
  for (const auto& dir : {paths.pfAnchorRoot, configuration.statusDirectory}) fs::permissions(dir, fs::perms(0700));
  ::chmod(paths.pfAnchorPath.c_str(), 0600);
  ASSERT_EQ(install(), "");
  expectReadableLayout();
  EXPECT_EQ(applyAsUser({}), "");
  EXPECT_EQ(blockedDomains(), std::set<std::string>{});
}

}  // namespace
}  // namespace kelvra
