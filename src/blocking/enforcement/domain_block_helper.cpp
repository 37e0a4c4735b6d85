#include "blocking/enforcement/domain_block_helper.h"

#include <unistd.h>

#include <set>

#include "base/paths.h"

namespace kelvra {

std::string_view rawValue(DomainBlockHelperInstallState state) {
  switch (state) {
    case DomainBlockHelperInstallState::notInstalled:
      return "notInstalled";
    case DomainBlockHelperInstallState::installed:
      return "installed";
    case DomainBlockHelperInstallState::needsUpgrade:
      return "needsUpgrade";
    case DomainBlockHelperInstallState::unavailable:
      return "unavailable";
  }
  return "unavailable";
}

DomainBlockHelperError DomainBlockHelperError::helperUnavailable(std::string sentence) {
  return {Kind::helperUnavailable, "The kelvra domain blocking helper is unavailable: " + sentence};
}

DomainBlockHelperError DomainBlockHelperError::versionMismatch(std::optional<std::string> app,
                                                               std::optional<std::string> helper) {
  return {Kind::versionMismatch,
          "The kelvra domain blocking helper needs an update. App version: " +
              app.value_or("unknown") + ", helper version: " + helper.value_or("unknown") + "."};
}

DomainBlockHelperError DomainBlockHelperError::hostsFileTooLarge(std::uint64_t byteCount) {
  return {Kind::hostsFileTooLarge, "The hosts file is unexpectedly large (" +
                                       std::to_string(byteCount) +
                                       " bytes), so kelvra will not modify it automatically."};
}

DomainBlockHelperError DomainBlockHelperError::fileReadFailed(std::string path) {
  return {Kind::fileReadFailed, "Unable to read " + path + "."};
}

DomainBlockHelperError DomainBlockHelperError::fileWriteFailed(std::string path) {
  return {Kind::fileWriteFailed, "Unable to write " + path + "."};
}

DomainBlockHelperError DomainBlockHelperError::commandFailed(std::string command,
                                                             std::int32_t exitCode,
                                                             std::string output) {
  return {Kind::commandFailed,
          "Command failed (" + std::to_string(exitCode) + "): " + command + "\n" + output};
}

DomainBlockHelperError DomainBlockHelperError::installFailed(std::string sentence) {
  return {Kind::commandFailed, sentence};
}

DomainBlockHelperError DomainBlockHelperError::authorizationDenied() {
  return {Kind::authorizationDenied,
          "Administrator approval is required to install or update the kelvra domain blocking "
          "helper."};
}

DomainBlockHelperError DomainBlockHelperError::hostsFileNotUTF8() {
  return {Kind::hostsFileNotUTF8,
          "The hosts file is not valid UTF-8, so kelvra will not modify it automatically."};
}

DomainBlockHelperError DomainBlockHelperError::blocksTooLarge(std::string sentence) {
  return {Kind::blocksTooLarge, sentence};
}

DomainBlockLaunchDaemonConfiguration DomainBlockLaunchDaemonConfiguration::forUser(
    unsigned uid, const std::filesystem::path& dataDirectory) {
  DomainBlockLaunchDaemonConfiguration configuration;
  const std::string owner = std::to_string(uid);
  configuration.ownerUid = uid;
  configuration.stateDirectory = dataDirectory / "DomainBlockHelper";
  configuration.statusDirectory = configuration.statusRoot / "domain-block-helper" / owner;
  configuration.helperScriptPath =
      std::filesystem::path("/usr/local/libexec/kelvra/domain-block-helper") / owner /
      configuration.label;
  const std::string base = configuration.unitBaseName();
  configuration.serviceUnitPath = "/etc/systemd/system/" + base + ".service";
  configuration.pathUnitPath = "/etc/systemd/system/" + base + ".path";
  return configuration;
}

DomainBlockLaunchDaemonConfiguration DomainBlockLaunchDaemonConfiguration::forCurrentUser() {
  return forUser(::getuid(), dataDirectory());
}

std::string DomainBlockLaunchDaemonConfiguration::unitBaseName() const {
  return "kelvra-domain-block-helper-" + std::to_string(ownerUid);
}

DomainBlockHelperInstallState FakeDomainBlockHelperClient::installState() const {
  if (!installed) return DomainBlockHelperInstallState::notInstalled;
  return helperVersion == appVersion ? DomainBlockHelperInstallState::installed
                                     : DomainBlockHelperInstallState::needsUpgrade;
}

DomainBlockHelperStatus FakeDomainBlockHelperClient::status() {
  DomainBlockHelperStatus result;
  result.installState = installState();
  result.helperVersion = helperVersion;
  result.appVersion = appVersion;
  result.lastAppliedAt = lastAppliedAt;
  result.lastErrorDescription = lastErrorDescription;
  if (currentPlan) result.activeDomains = currentPlan->desiredState.domains;
  return result;
}

DomainBlockHelperApplyResult FakeDomainBlockHelperClient::apply(
    const DomainBlockDesiredState& state) {
  appliedStates.push_back(state);
  if (!installed) throw DomainBlockHelperError::helperUnavailable("Helper is not installed.");
  if (installState() == DomainBlockHelperInstallState::needsUpgrade) {
    throw DomainBlockHelperError::versionMismatch(appVersion, helperVersion);
  }
  if (simulatedApplyError) {
    lastErrorDescription = simulatedApplyError->errorDescription();
    throw *simulatedApplyError;
  }
  auto compiled = compiler.compile(state);
  using EntrySet = std::set<DomainBlockHostEntry>;
  const EntrySet before =
      currentPlan ? EntrySet(currentPlan->hostEntries.begin(), currentPlan->hostEntries.end())
                  : EntrySet{};
  const EntrySet after(compiled.hostEntries.begin(), compiled.hostEntries.end());
  DomainBlockHelperApplyResult result;
  result.changedHosts = before != after;
  result.changedPFAnchor = !currentPlan || currentPlan->pfAnchorRules != compiled.pfAnchorRules;
  currentPlan = std::move(compiled);
  lastAppliedAt = state.generatedAt;
  lastErrorDescription.reset();
  result.status = status();
  return result;
}

}  // namespace kelvra
