#pragma once

// Test-only: a temporary "root" for the domain-block helper. The generated
// script, its state and status folders, the hosts file, the anchor and the
// units all live under one temporary folder, and the script runs unprivileged
// with dash.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "blocking/enforcement/domain_block_helper_script.h"
#include "blocking/enforcement/privileged_domain_block_helper_client.h"
#include "tests/support/temp_dir.h"

namespace kelvra::testing {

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
    configuration.stateDirectory = root / "state";
    configuration.statusRoot = root / "status";
    configuration.statusDirectory = root / "status";
    configuration.helperScriptPath = root / "libexec/helper";
    configuration.serviceUnitPath = root / "units/helper.service";
    configuration.pathUnitPath = root / "units/helper.path";
    values = DomainBlockHelperScriptValues::from(paths, configuration, ::getuid());
    values.resolvectlPath = root / "resolvectl";
    values.nscdPath = root / "missing-nscd";
    writeFile(values.resolvectlPath, "#!/bin/sh\necho \"$*\" >>'" + (root / "flushes").string() + "'\n");
    ::chmod(values.resolvectlPath.c_str(), 0755);
  }

  void install() {
    std::filesystem::create_directories(root / "units");
    writeFile(configuration.helperScriptPath, domainBlockHelperScript(values));
    writeFile(configuration.serviceUnitPath, domainBlockHelperServiceUnit(values));
    writeFile(configuration.pathUnitPath, domainBlockHelperPathUnit(values));
  }

  // Runs the installed script once over the state folder; its exit status.
  int runHelper() const {
    const std::string command = "TMPDIR='" + (root / "tmp").string() + "' dash '" +
                                configuration.helperScriptPath.string() + "' '" +
                                configuration.stateDirectory.string() + "' 2>>'" +
                                (root / "helper.log").string() + "'";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string status() const { return readFile(configuration.statusDirectory / "status.env"); }
  bool hasStatus() const { return std::filesystem::exists(configuration.statusDirectory / "status.env"); }
  int flushCount() const {
    if (!std::filesystem::exists(root / "flushes")) return 0;
    const auto text = readFile(root / "flushes");
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  }
};

}  // namespace kelvra::testing
