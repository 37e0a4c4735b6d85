#include "blocking/enforcement/domain_block_helper_script.h"

#include <stdexcept>
#include <utility>
#include <vector>

namespace kelvra {
namespace {

#include "blocking/enforcement/helper_templates.inc"

std::string checked(const std::string& value) {
  for (char c : value) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || c == '"' || c == '$' || c == '`' || c == '\\' || c == '%' ||
        c == '\'') {
      throw std::invalid_argument("Unsafe character in helper value: " + value);
    }
  }
  return value;
}

std::string substitute(std::string text,
                       const std::vector<std::pair<std::string, std::string>>& values) {
  for (const auto& [key, value] : values) {
    const std::string placeholder = "@" + key + "@";
    const std::string safe = checked(value);
    for (auto at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + safe.size())) {
      text.replace(at, placeholder.size(), safe);
    }
  }
  return text;
}

std::vector<std::pair<std::string, std::string>> table(const DomainBlockHelperScriptValues& v) {
  return {
      {"HELPER_VERSION", v.helperVersion},
      {"LABEL", v.label},
      {"BEGIN_MARKER", v.hostsMarkers.begin},
      {"END_MARKER", v.hostsMarkers.end},
      {"HOSTS_PATH", v.hostsPath.string()},
      {"HOSTS_DIR", v.hostsPath.parent_path().string()},
      {"HOSTS_LOCK", v.hostsLockPath.string()},
      {"PF_ANCHOR_PATH", v.pfAnchorPath.string()},
      {"PF_ANCHOR_ROOT", v.pfAnchorRoot.string()},
      {"STATUS_DIR", v.statusDirectory.string()},
      {"STATUS_ROOT", v.statusRoot.string()},
      {"STATE_DIR", v.stateDirectory.string()},
      {"HELPER_SCRIPT", v.helperScriptPath.string()},
      {"REQUEST_OWNER_UID", std::to_string(v.requestOwnerUid)},
      {"UNIT_NAME", v.unitName},
      {"RESOLVECTL", v.resolvectlPath.string()},
      {"NSCD", v.nscdPath.string()},
      {"HOSTNAME_PATH", v.hostnamePath.string()},
      {"PACKAGE_SOURCES_DIR", v.packageSourcesDirectory.string()},
  };
}

}  // namespace

DomainBlockHelperScriptValues DomainBlockHelperScriptValues::from(
    const DomainBlockSystemPaths& paths,
    const DomainBlockLaunchDaemonConfiguration& configuration) {
  DomainBlockHelperScriptValues values;
  values.helperVersion = configuration.helperVersion;
  values.label = configuration.label;
  values.hostsPath = paths.hostsPath;
  values.hostsMarkers = paths.hostsMarkers;
  values.hostnamePath = paths.hostnamePath;
  values.packageSourcesDirectory = paths.packageSourcesDirectory;
  values.hostsLockPath = configuration.hostsLockPath;
  values.pfAnchorPath = paths.pfAnchorPath;
  values.pfAnchorRoot = paths.pfAnchorRoot;
  values.statusDirectory = configuration.statusDirectory;
  values.statusRoot = configuration.statusRoot;
  values.stateDirectory = configuration.stateDirectory;
  values.helperScriptPath = configuration.helperScriptPath;
  values.requestOwnerUid = configuration.ownerUid;
  values.unitName = configuration.unitBaseName();
  return values;
}

std::string domainBlockHelperScript(const DomainBlockHelperScriptValues& values) {
  return substitute(kHelperScriptTemplate, table(values));
}

std::string domainBlockHelperServiceUnit(const DomainBlockHelperScriptValues& values) {
  if (values.stateDirectory.string().find(':') != std::string::npos) {
    throw std::invalid_argument("Unsafe character in helper value: " +
                                values.stateDirectory.string());
  }
  return substitute(kServiceUnitTemplate, table(values));
}

std::string domainBlockHelperPathUnit(const DomainBlockHelperScriptValues& values) {
  return substitute(kPathUnitTemplate, table(values));
}

}  // namespace kelvra
