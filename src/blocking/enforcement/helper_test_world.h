#pragma once

// Test-only: a temporary "root" for the domain-block helper. The generated
// script, its state and status folders, the hosts file, the anchor and the
// units all live under one temporary folder, and the script runs unprivileged
// with dash.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "blocking/enforcement/domain_block_helper_script.h"
#include "blocking/enforcement/privileged_domain_block_helper_client.h"
#include "tests/support/temp_dir.h"

namespace kelvra::testing {

inline constexpr int kHung = -2;

// Runs a shell command in a process group of its own and waits for it up to
// a generous deadline; a command still running then is killed (kHung).
inline int runShellWithin(const std::string& command,
                          std::chrono::seconds deadline = std::chrono::seconds(90)) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    ::setpgid(0, 0);
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::setpgid(child, child);
  const auto end = std::chrono::steady_clock::now() + deadline;
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (done < 0 && errno != EINTR) return -1;
    if (std::chrono::steady_clock::now() >= end) {
      ::kill(-child, SIGKILL);
      ::waitpid(child, &status, 0);
      return kHung;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

struct HelperTestWorld {
  TempDir root;
  DomainBlockSystemPaths paths;
  DomainBlockLaunchDaemonConfiguration configuration;
  DomainBlockHelperScriptValues values;

  HelperTestWorld() {
    namespace fs = std::filesystem;
    fs::create_directories(root / "etc");
    fs::create_directories(root / "state");
    fs::create_directories(root / "tmp");
    fs::create_directories(root / "libexec");
    paths.hostsPath = root / "etc/hosts";
    paths.pfAnchorPath = root / "etc/kelvra/pf.anchors/com.vantrell.kelvra";
    paths.pfAnchorRoot = root / "etc/kelvra";
    paths.hostnamePath = root / "etc/hostname";
    paths.packageSourcesDirectory = root / "etc/apt";
    configuration.ownerUid = ::getuid();
    configuration.stateDirectory = root / "state";
    configuration.statusRoot = root / "status";
    configuration.statusDirectory = root / "status";
    configuration.helperScriptPath = root / "libexec/helper";
    configuration.legacyHelperScriptPath = root / "libexec/shared-helper";
    configuration.hostsLockPath = root / "status/hosts.lock";
    configuration.serviceUnitPath = root / "units/helper.service";
    configuration.pathUnitPath = root / "units/helper.path";
    values = DomainBlockHelperScriptValues::from(paths, configuration);
    values.resolvectlPath = root / "resolvectl";
    values.nscdPath = root / "missing-nscd";
    writeFile(values.resolvectlPath,
              "#!/bin/sh\necho \"$*\" >>'" + (root / "flushes").string() + "'\n");
    ::chmod(values.resolvectlPath.c_str(), 0755);
  }

  void install() {
    std::filesystem::create_directories(root / "units");
    writeFile(configuration.helperScriptPath, domainBlockHelperScript(values));
    writeFile(configuration.serviceUnitPath, domainBlockHelperServiceUnit(values));
    writeFile(configuration.pathUnitPath, domainBlockHelperPathUnit(values));
  }

  // Runs the installed script once over the state folder; its exit status,
  // or kHung when it had not ended by the deadline (it is then killed).
  int runHelper(const std::string& argument = {}) const {
    return runShellWithin("TMPDIR='" + (root / "tmp").string() + "' dash '" +
                          configuration.helperScriptPath.string() + "' '" +
                          (argument.empty() ? configuration.stateDirectory.string() : argument) +
                          "' 2>>'" + (root / "helper.log").string() + "'");
  }

  std::string status() const { return readFile(configuration.statusDirectory / "status.env"); }
  bool hasStatus() const {
    return std::filesystem::exists(configuration.statusDirectory / "status.env");
  }
  int flushCount() const {
    if (!std::filesystem::exists(root / "flushes")) return 0;
    const auto text = readFile(root / "flushes");
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  }
};

}  // namespace kelvra::testing
