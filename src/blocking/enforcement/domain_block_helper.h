#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "blocking/enforcement/domain_block_rule_compiler.h"

namespace kelvra {

enum class DomainBlockHelperInstallState { notInstalled, installed, needsUpgrade, unavailable };
std::string_view rawValue(DomainBlockHelperInstallState state);

struct DomainBlockHelperStatus {
  DomainBlockHelperInstallState installState = DomainBlockHelperInstallState::unavailable;
  std::optional<std::string> helperVersion;
  std::optional<std::string> appVersion;
  std::vector<std::string> activeDomains;
  std::optional<double> lastAppliedAt;
  std::optional<std::string> lastErrorDescription;
  // Why the helper on this machine cannot serve this account as installed
  // (set up by an earlier version shared by all accounts, for another
  // account, or for another data folder); set only with needsUpgrade.
  std::optional<std::string> installProblem;
  // Names of the last apply that were left out because this computer uses
  // them itself (DomainBlockReservedNames), sorted.
  std::vector<std::string> skippedDomains;

  static DomainBlockHelperStatus unavailable() { return {}; }
  friend bool operator==(const DomainBlockHelperStatus&, const DomainBlockHelperStatus&) = default;
};

struct DomainBlockHelperApplyResult {
  DomainBlockHelperStatus status;
  bool changedHosts = false;
  bool changedPFAnchor = false;
  std::vector<std::string> commandOutput;
  friend bool operator==(const DomainBlockHelperApplyResult&,
                         const DomainBlockHelperApplyResult&) = default;
};

class DomainBlockHelperError : public std::runtime_error {
 public:
  enum class Kind {
    helperUnavailable,
    versionMismatch,
    hostsFileTooLarge,
    fileReadFailed,
    fileWriteFailed,
    commandFailed,
    authorizationDenied,
    hostsFileNotUTF8,
    // The blocks would take more of the shared hosts file than one account,
    // or all accounts together, may use.
    blocksTooLarge,
  };

  static DomainBlockHelperError helperUnavailable(std::string sentence);
  static DomainBlockHelperError versionMismatch(std::optional<std::string> app,
                                                std::optional<std::string> helper);
  static DomainBlockHelperError hostsFileTooLarge(std::uint64_t byteCount);
  static DomainBlockHelperError fileReadFailed(std::string path);
  static DomainBlockHelperError fileWriteFailed(std::string path);
  static DomainBlockHelperError commandFailed(std::string command, std::int32_t exitCode,
                                              std::string output);
  // A failed installation in one plain sentence that says what to do (kind
  // commandFailed; the command's own words go into the details).
  static DomainBlockHelperError installFailed(std::string sentence);
  static DomainBlockHelperError authorizationDenied();
  static DomainBlockHelperError hostsFileNotUTF8();
  static DomainBlockHelperError blocksTooLarge(std::string sentence);

  Kind kind() const { return m_kind; }
  std::string errorDescription() const { return what(); }
  // What the failing command printed, kept out of the description (which
  // is one plain sentence) for a screen's details; empty when nothing.
  const std::string& details() const { return m_details; }
  DomainBlockHelperError withDetails(std::string details) const {
    auto copy = *this;
    copy.m_details = std::move(details);
    return copy;
  }
  friend bool operator==(const DomainBlockHelperError& a, const DomainBlockHelperError& b) {
    return a.m_kind == b.m_kind && std::string_view(a.what()) == b.what();
  }

 private:
  DomainBlockHelperError(Kind kind, const std::string& description)
      : std::runtime_error(description), m_kind(kind) {}
  Kind m_kind;
  std::string m_details;
};

// The hosts file with the markers of this account's block in it, and the
// kept (never loaded on Linux) packet-filter anchor. The anchor's text names
// no domain, so every account writes the same text and one file serves all.
// The anchor's folders, from pfAnchorRoot down, are ours: the helper and the
// installer keep them readable (0755) for the unprivileged application.
struct DomainBlockSystemPaths {
  std::filesystem::path hostsPath = "/etc/hosts";
  std::filesystem::path pfAnchorPath = "/etc/kelvra/pf.anchors/com.vantrell.kelvra";
  std::filesystem::path pfAnchorRoot = "/etc/kelvra";
  DomainBlockHostsMarkers hostsMarkers = DomainBlockHostsMarkers::forCurrentUser();
  // Where this computer's own names come from besides the hosts file; no
  // website block points them elsewhere (DomainBlockReservedNames).
  std::filesystem::path hostnamePath = "/etc/hostname";
  std::filesystem::path packageSourcesDirectory = "/etc/apt";
};

// Where one account's helper lives once installed. On Linux a systemd path
// unit watches the trigger file and starts a oneshot service that runs the
// script as root; the service unit plays the role of the launch-daemon
// property list. Every account has its own script, units, request folder and
// status folder; only the hosts file (each account's block marked with its
// user id) and the lock that serialises its rewrites are shared.
struct DomainBlockLaunchDaemonConfiguration {
  std::string label = "com.vantrell.kelvra.domain-block-helper";
  std::string helperVersion = "5";
  unsigned ownerUid = 0;                  // the account the helper serves
  std::filesystem::path stateDirectory;   // per user, written by the app
  std::filesystem::path statusDirectory;  // root-owned, readable by the user
  // The highest folder of ours above statusDirectory; everything from it down
  // is kept 0755.
  std::filesystem::path statusRoot = "/var/lib/kelvra";
  std::filesystem::path helperScriptPath;
  std::filesystem::path serviceUnitPath;
  std::filesystem::path pathUnitPath;
  // Root-only (0600 in a root folder), so no account can hold it.
  std::filesystem::path hostsLockPath = "/var/lib/kelvra/domain-block-helper/hosts.lock";
  // The one script that earlier versions shared between all accounts.
  std::filesystem::path legacyHelperScriptPath =
      "/usr/local/libexec/kelvra/com.vantrell.kelvra.domain-block-helper";

  // The configuration of one account: state folder under its data folder,
  // script under /usr/local/libexec/kelvra/domain-block-helper/<uid>, status
  // under /var/lib/kelvra/domain-block-helper/<uid>, units named after the
  // user id.
  static DomainBlockLaunchDaemonConfiguration forUser(unsigned uid,
                                                      const std::filesystem::path& dataDirectory);
  static DomainBlockLaunchDaemonConfiguration forCurrentUser();
  std::string unitBaseName() const;
};

class DomainBlockHelperClient {
 public:
  virtual ~DomainBlockHelperClient() = default;
  virtual DomainBlockHelperStatus status() = 0;
  // Throws DomainBlockHelperError (and FileError / std::filesystem errors).
  virtual DomainBlockHelperApplyResult apply(const DomainBlockDesiredState& state) = 0;
};

// An in-memory helper: no files, no privileges.
class FakeDomainBlockHelperClient final : public DomainBlockHelperClient {
 public:
  bool installed = true;
  std::optional<DomainBlockCompiledRules> currentPlan;
  std::optional<double> lastAppliedAt;
  std::optional<std::string> lastErrorDescription;
  std::optional<DomainBlockHelperError> simulatedApplyError;
  std::optional<std::string> helperVersion;
  std::optional<std::string> appVersion;
  DomainBlockRuleCompiler compiler;
  std::vector<DomainBlockDesiredState> appliedStates;  // every state handed in

  DomainBlockHelperInstallState installState() const;
  DomainBlockHelperStatus status() override;
  DomainBlockHelperApplyResult apply(const DomainBlockDesiredState& state) override;
};

}  // namespace kelvra
