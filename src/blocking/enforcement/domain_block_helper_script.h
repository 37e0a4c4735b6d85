#pragma once

#include <filesystem>
#include <string>

#include "blocking/enforcement/domain_block_helper.h"

namespace kelvra {

// The values baked into the root helper and its systemd units. Tests point
// every path into a temporary folder and run the script unprivileged.
struct DomainBlockHelperScriptValues {
  std::string helperVersion;
  std::string label;
  std::filesystem::path hostsPath;
  DomainBlockHostsMarkers hostsMarkers;
  std::filesystem::path hostsLockPath;
  std::filesystem::path pfAnchorPath;
  std::filesystem::path pfAnchorRoot;
  std::filesystem::path statusDirectory;
  std::filesystem::path statusRoot;
  std::filesystem::path stateDirectory;
  std::filesystem::path helperScriptPath;
  unsigned requestOwnerUid = 0;
  std::string unitName;
  std::filesystem::path resolvectlPath = "/usr/bin/resolvectl";
  std::filesystem::path nscdPath = "/usr/sbin/nscd";
  // This computer's own names besides the hosts file (never blocked).
  std::filesystem::path hostnamePath = "/etc/hostname";
  std::filesystem::path packageSourcesDirectory = "/etc/apt";

  static DomainBlockHelperScriptValues from(
      const DomainBlockSystemPaths& paths,
      const DomainBlockLaunchDaemonConfiguration& configuration);
};

// Each throws std::invalid_argument when a value holds a character that could
// change the meaning of the generated text (quotes, "$", "`", "\", "%",
// control characters; in the service unit also ":", which separates a bind
// mount's source from its target).
std::string domainBlockHelperScript(const DomainBlockHelperScriptValues& values);
std::string domainBlockHelperServiceUnit(const DomainBlockHelperScriptValues& values);
std::string domainBlockHelperPathUnit(const DomainBlockHelperScriptValues& values);

}  // namespace kelvra
