#include "blocking/enforcement/privileged_domain_block_helper_client.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <set>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "base/atomic_file.h"
#include "blocking/block_uuid.h"
#include "blocking/enforcement/domain_block_hosts_file.h"
#include "blocking/enforcement/domain_block_reserved_names.h"

namespace kelvra {
namespace {

constexpr const char* kInstallHint =
    "Install the one-time domain blocking helper before applying website blocks.";
constexpr const char* kTimedOut =
    "Timed out waiting for the domain blocking helper to apply the request.";
constexpr const char* kSharedHelperOfThisAccount =
    "The website blocking helper was set up by an earlier version of kelvra that all accounts on "
    "this computer share. Upgrade the helper to give this account its own; your website blocks "
    "stay in place.";
constexpr const char* kSharedHelperOfAnotherAccount =
    "The website blocking helper on this computer was set up by an earlier version of kelvra for "
    "another account, so this account's website blocks are not applied. Upgrade the helper to "
    "give this account its own.";
constexpr const char* kHelperForAnotherFolder =
    "The website blocking helper was set up for another data folder or account, so it does not "
    "receive this account's requests. Upgrade the helper to set it up again for this account.";
constexpr const char* kRequestFiles[] = {"request-id",   "clear-hosts", "manage-pf",
                                         "generated-at", "app-version", "active-domains",
                                         "hosts-block",  "pf-anchor"};
constexpr double kStatusTimeoutSeconds = 10;
constexpr double kPollIntervalSeconds = 0.2;

std::string trimQuotesAndBlanks(std::string_view value) {
  const auto first = value.find_first_not_of("\"' ");
  if (first == std::string_view::npos) return {};
  const auto last = value.find_last_not_of("\"' ");
  return std::string(value.substr(first, last - first + 1));
}

std::optional<std::string> readTextFile(const std::filesystem::path& path) {
  try {
    auto contents = readWholeFileIfPresent(path);
    if (contents && DomainBlockHostsFile::isValidUtf8(*contents)) return contents;
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

// The pieces between `separator`s, the one after the last included.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> result;
  for (std::size_t start = 0;;) {
    const auto next = text.find(separator, start);
    result.push_back(text.substr(start, next == std::string_view::npos ? text.npos : next - start));
    if (next == std::string_view::npos) return result;
    start = next + 1;
  }
}

std::optional<std::string> firstLine(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return text->substr(0, text->find('\n'));
}

// The value of the first line "NAME=..." of a generated file, quotes and
// blanks trimmed.
std::optional<std::string> assignedValue(const std::optional<std::string>& contents,
                                         std::string_view name) {
  if (!contents) return std::nullopt;
  const std::string prefix = std::string(name) + "=";
  for (const auto line : split(*contents, '\n')) {
    if (line.starts_with(prefix)) return trimQuotesAndBlanks(line.substr(prefix.size()));
  }
  return std::nullopt;
}

std::string execStartLine(const std::filesystem::path& script,
                          const std::filesystem::path& stateDirectory) {
  return "ExecStart=/bin/sh \"" + script.string() + "\" \"" + stateDirectory.string() + "\"";
}

bool hasLine(const std::optional<std::string>& contents, std::string_view wanted) {
  if (!contents) return false;
  const auto all = split(*contents, '\n');
  return std::ranges::find(all, wanted) != all.end();
}

}  // namespace

std::optional<std::string> readWholeFileIfPresent(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    throw std::system_error(errno, std::generic_category(), path.string());
  }
  std::string contents;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      throw std::system_error(error, std::generic_category(), path.string());
    }
    if (n == 0) break;
    contents.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return contents;
}

DomainBlockLaunchDaemonStatus DomainBlockLaunchDaemonStatus::parse(std::string_view text) {
  std::map<std::string, std::string> values;
  for (const auto line : split(text, '\n')) {
    if (const auto eq = line.find('='); eq != std::string_view::npos) {
      values[std::string(line.substr(0, eq))] = std::string(line.substr(eq + 1));
    }
  }
  auto value = [&](const char* key) -> std::optional<std::string> {
    const auto found = values.find(key);
    if (found == values.end()) return std::nullopt;
    return found->second;
  };
  DomainBlockLaunchDaemonStatus status;
  status.requestID = value("requestID");
  status.result = value("result");
  status.helperVersion = value("helperVersion");
  status.appVersion = value("appVersion");
  if (const auto generated = value("generatedAt")) status.generatedAt = parseIso8601(*generated);
  for (auto [key, list] : {std::pair{"activeDomains", &status.activeDomains},
                           std::pair{"skippedDomains", &status.skippedDomains}}) {
    if (const auto domains = value(key)) {
      for (const auto piece : split(*domains, ',')) {
        if (!piece.empty()) list->emplace_back(piece);
      }
    }
  }
  status.changedHosts = value("changedHosts") == std::optional<std::string>("true");
  status.changedPFAnchor = value("changedPFAnchor") == std::optional<std::string>("true");
  if (auto error = value("lastErrorDescription"); error && !error->empty()) {
    status.lastErrorDescription = std::move(error);
  }
  return status;
}

PrivilegedDomainBlockHelperClient::PrivilegedDomainBlockHelperClient(
    DomainBlockSystemPaths paths, DomainBlockLaunchDaemonConfiguration configuration,
    std::optional<std::string> appVersion, const Clock& clock, Sleeper sleeper,
    RequestIdGenerator newRequestId)
    : m_paths(std::move(paths)),
      m_configuration(std::move(configuration)),
      m_appVersion(std::move(appVersion)),
      m_clock(clock),
      m_sleeper(sleeper ? std::move(sleeper) : Sleeper([](double seconds) {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
      })),
      m_newRequestId(newRequestId ? std::move(newRequestId)
                                  : RequestIdGenerator([] { return BlockUuid::random().text(); })) {
  m_compiler = m_compiler.withHostsMarkers(m_paths.hostsMarkers);
  m_lastStatus.installState = DomainBlockHelperInstallState::notInstalled;
  m_lastStatus.appVersion = m_appVersion;
}

PrivilegedDomainBlockHelperClient& PrivilegedDomainBlockHelperClient::shared() {
  static PrivilegedDomainBlockHelperClient client(
      DomainBlockSystemPaths{}, DomainBlockLaunchDaemonConfiguration::forCurrentUser(),
#ifdef KELVRA_VERSION_STRING
      std::optional<std::string>(KELVRA_VERSION_STRING),
#else
      std::nullopt,
#endif
      Clock::system());
  return client;
}

DomainBlockHelperStatus PrivilegedDomainBlockHelperClient::status() {
  auto current = currentStatus();
  std::lock_guard lock(m_statusMutex);
  m_lastStatus = current;
  return current;
}

DomainBlockReservedNameSources PrivilegedDomainBlockHelperClient::reservedNameSources() const {
  return {m_paths.hostnamePath, m_paths.packageSourcesDirectory};
}

DomainBlockReservedNames PrivilegedDomainBlockHelperClient::reservedNames() const {
  std::optional<std::string> hostsBytes;
  try {
    hostsBytes = readWholeFileIfPresent(m_paths.hostsPath);
  } catch (const std::system_error&) {
  }
  return DomainBlockReservedNames::read(reservedNameSources(), hostsBytes);
}

void PrivilegedDomainBlockHelperClient::checkHostsFileRoom(const std::optional<std::string>& hostsBytes,
                                                           const std::string& block) const {
  const auto kib = [](std::size_t bytes) { return std::to_string((bytes + 1023) / 1024) + " KiB"; };
  if (block.size() > kMaximumAccountHostsBlockBytes) {
    throw DomainBlockHelperError::blocksTooLarge(
        "This account's website blocks need " + kib(block.size()) +
        " of the hosts file, more than the " + kib(kMaximumAccountHostsBlockBytes) +
        " one account may use: switch some website blocks off.");
  }
  const std::string_view text = hostsBytes ? std::string_view(*hostsBytes) : std::string_view();
  const auto others = kelvraBlockBytes(text, m_paths.hostsMarkers);
  if (others + block.size() > kMaximumKelvraHostsBytes) {
    throw DomainBlockHelperError::blocksTooLarge(
        "The website blocks of all accounts on this computer would need more than " +
        kib(kMaximumKelvraHostsBytes) + " of the hosts file: switch some website blocks off.");
  }
  const auto own = kelvraBlockBytes(text, {}) - others;
  const auto grown = text.size() - own + block.size() + 1;
  if (grown > DomainBlockHostsFile::maximumHostsFileSize && grown > text.size()) {
    throw DomainBlockHelperError::blocksTooLarge(
        "The hosts file would grow past " + kib(DomainBlockHostsFile::maximumHostsFileSize) +
        ", more than kelvra reads: switch some website blocks off.");
  }
}

DomainBlockHelperError PrivilegedDomainBlockHelperClient::notInstalledError() {
  return DomainBlockHelperError::helperUnavailable(kInstallHint);
}

DomainBlockHelperStatus PrivilegedDomainBlockHelperClient::lastStatus() const {
  std::lock_guard lock(m_statusMutex);
  return m_lastStatus;
}

void PrivilegedDomainBlockHelperClient::recordInstalled() {
  auto current = currentStatus();
  std::lock_guard lock(m_statusMutex);
  m_lastStatus = current;
}

void PrivilegedDomainBlockHelperClient::recordFailure(const std::string& description) {
  std::lock_guard lock(m_statusMutex);
  m_lastStatus.lastErrorDescription = description;
}

DomainBlockHelperApplyResult PrivilegedDomainBlockHelperClient::apply(
    const DomainBlockDesiredState& state) {
  return applyCompiled(m_compiler.compile(state), state.domains.empty());
}

std::optional<std::string> PrivilegedDomainBlockHelperClient::installedHelperVersion() const {
  return assignedValue(readTextFile(m_configuration.helperScriptPath), "HELPER_VERSION");
}

PrivilegedDomainBlockHelperClient::Layout PrivilegedDomainBlockHelperClient::installedLayout(
    const std::optional<std::string>& script) const {
  const auto& c = m_configuration;
  const auto unit = readTextFile(c.serviceUnitPath);
  if (hasLine(unit, execStartLine(c.legacyHelperScriptPath, c.stateDirectory))) {
    const auto legacyOwner =
        assignedValue(readTextFile(c.legacyHelperScriptPath), "REQUEST_OWNER_UID");
    return legacyOwner == std::to_string(c.ownerUid) ? Layout::sharedForThisAccount
                                                     : Layout::sharedForAnother;
  }
  if (!hasLine(unit, execStartLine(c.helperScriptPath, c.stateDirectory)) ||
      assignedValue(script, "REQUEST_OWNER_UID") != std::to_string(c.ownerUid) ||
      assignedValue(script, "STATUS_DIR") != c.statusDirectory.string() ||
      assignedValue(script, "BEGIN_MARKER") != m_paths.hostsMarkers.begin) {
    return Layout::foreign;
  }
  return Layout::own;
}

std::optional<std::string> PrivilegedDomainBlockHelperClient::problemOf(Layout layout) {
  switch (layout) {
    case Layout::own:
      return std::nullopt;
    case Layout::sharedForThisAccount:
      return kSharedHelperOfThisAccount;
    case Layout::sharedForAnother:
      return kSharedHelperOfAnotherAccount;
    case Layout::foreign:
      return kHelperForAnotherFolder;
  }
  return std::nullopt;
}

std::optional<DomainBlockLaunchDaemonStatus>
PrivilegedDomainBlockHelperClient::readLaunchDaemonStatus() const {
  const auto contents = readTextFile(statusFilePath());
  if (!contents) return std::nullopt;
  return DomainBlockLaunchDaemonStatus::parse(*contents);
}

DomainBlockHelperStatus PrivilegedDomainBlockHelperClient::currentStatus() const {
  const auto& c = m_configuration;
  std::error_code error;
  const bool unitsPresent = std::filesystem::exists(c.serviceUnitPath, error) &&
                            std::filesystem::exists(c.pathUnitPath, error);
  const bool scriptPresent = std::filesystem::exists(c.helperScriptPath, error);
  const auto report = readLaunchDaemonStatus();

  DomainBlockHelperStatus status;
  status.installState = DomainBlockHelperInstallState::notInstalled;
  const auto script = readTextFile(c.helperScriptPath);
  auto version = assignedValue(script, "HELPER_VERSION");
  // Installed only where this account's own files serve its requests: its
  // script, run by its units over its request folder.
  const auto layout = unitsPresent ? installedLayout(script) : Layout::own;
  if (layout == Layout::sharedForThisAccount || layout == Layout::sharedForAnother) {
    version = assignedValue(readTextFile(c.legacyHelperScriptPath), "HELPER_VERSION");
    status.installState = DomainBlockHelperInstallState::needsUpgrade;
    status.installProblem = problemOf(layout);
  } else if (unitsPresent && scriptPresent) {
    status.installState = DomainBlockHelperInstallState::needsUpgrade;
    // An earlier version of the account's own script: its version says
    // enough, whatever else it lacks.
    if (version == c.helperVersion) {
      status.installProblem = problemOf(layout);
      if (layout == Layout::own) status.installState = DomainBlockHelperInstallState::installed;
    }
  }
  status.helperVersion = version ? version : (report ? report->helperVersion : std::nullopt);
  status.appVersion = report && report->appVersion ? report->appVersion : m_appVersion;
  if (report) {
    status.activeDomains = report->activeDomains;
    status.lastAppliedAt = report->generatedAt;
    status.lastErrorDescription = report->lastErrorDescription;
    status.skippedDomains = report->skippedDomains;
  }
  // A request the helper never answered (and nobody waits for any more)
  // means website changes do not arrive: never shown as all well.
  if (status.installState == DomainBlockHelperInstallState::installed) {
    const auto pending = firstLine(readTextFile(c.stateDirectory / "request.trigger"));
    std::string awaited;
    {
      std::lock_guard lock(m_statusMutex);
      awaited = m_awaitedRequestId;
    }
    if (pending && !pending->empty() && *pending != "ready" && *pending != awaited &&
        (!report || report->requestID != *pending)) {
      status.lastErrorDescription =
          DomainBlockHelperError::helperUnavailable(kTimedOut).errorDescription();
    }
  }
  return status;
}

void PrivilegedDomainBlockHelperClient::ensureStateDirectory() const {
  std::filesystem::create_directories(m_configuration.stateDirectory);
  const auto trigger = m_configuration.stateDirectory / "request.trigger";
  if (!std::filesystem::exists(trigger)) writeFileAtomically(trigger, "ready\n", 0600);
}

void PrivilegedDomainBlockHelperClient::discardPendingRequest() const {
  for (const char* name : kRequestFiles)
    std::filesystem::remove(m_configuration.stateDirectory / name);
  writeFileAtomically(m_configuration.stateDirectory / "request.trigger", "ready\n", 0600);
}

void PrivilegedDomainBlockHelperClient::writeRequest(const std::string& requestId,
                                                     const DomainBlockCompiledRules& rules,
                                                     bool clearHosts, bool managePF) const {
  ensureStateDirectory();
  const auto& dir = m_configuration.stateDirectory;
  std::string domains;
  for (const auto& domain : rules.desiredState.domains) domains += domain + "\n";
  if (domains.empty()) domains = "\n";
  writeFileAtomically(dir / "request-id", requestId + "\n", 0600);
  writeFileAtomically(dir / "clear-hosts", clearHosts ? "true\n" : "false\n", 0600);
  writeFileAtomically(dir / "manage-pf", managePF ? "true\n" : "false\n", 0600);
  writeFileAtomically(dir / "generated-at",
                      iso8601Milliseconds(rules.desiredState.generatedAt) + "\n", 0600);
  writeFileAtomically(dir / "app-version", m_appVersion.value_or("unknown") + "\n", 0600);
  writeFileAtomically(dir / "active-domains", domains, 0600);
  writeFileAtomically(dir / "hosts-block", rules.hostsBlock, 0600);
  writeFileAtomically(dir / "pf-anchor", rules.pfAnchorRules, 0600);
  writeFileAtomically(dir / "request.trigger", requestId + "\n", 0600);
}

DomainBlockLaunchDaemonStatus PrivilegedDomainBlockHelperClient::waitForStatus(
    const std::string& requestId, double timeoutSeconds) const {
  const double deadline = m_clock.secondsSince1970() + timeoutSeconds;
  while (m_clock.secondsSince1970() < deadline) {
    if (auto status = readLaunchDaemonStatus(); status && status->requestID == requestId) {
      if (status->result == std::optional<std::string>("error")) {
        throw DomainBlockHelperError::helperUnavailable(
            status->lastErrorDescription.value_or("The helper failed to apply the request."));
      }
      return *status;
    }
    m_sleeper(kPollIntervalSeconds);
  }
  // An answer that may be there but cannot be read says more than a timeout.
  try {
    readWholeFileIfPresent(statusFilePath());
  } catch (const std::system_error&) {
    throw DomainBlockHelperError::fileReadFailed(statusFilePath().string());
  }
  throw DomainBlockHelperError::helperUnavailable(kTimedOut);
}

DomainBlockHelperApplyResult PrivilegedDomainBlockHelperClient::applyCompiled(
    const DomainBlockCompiledRules& rules, bool clearHosts) {
  std::lock_guard applyLock(m_applyMutex);
  const auto current = currentStatus();
  const bool installed = current.installState == DomainBlockHelperInstallState::installed;

  try {
    const auto hostsBytes = [&] {
      try {
        return readWholeFileIfPresent(m_paths.hostsPath);
      } catch (const std::system_error&) {
        throw DomainBlockHelperError::fileReadFailed(m_paths.hostsPath.string());
      }
    }();
    const auto owned = DomainBlockHostsFile::ownedBlock(hostsBytes, m_paths.hostsMarkers);
    const bool removeAll = clearHosts || rules.desiredState.domains.empty();
    // What the helper will write: never a name this computer uses itself.
    // The request carries the whole compilation; the helper leaves those
    // names out again and says which.
    std::vector<std::string> skipped;
    const auto written =
        DomainBlockReservedNames::read(reservedNameSources(), hostsBytes)
            .withoutReserved(rules, m_paths.hostsMarkers, skipped);
    const bool hostsChanged =
        DomainBlockHostsFile::ownedBlockNeedsRewrite(owned, written.hostEntries, removeAll);
    if (hostsChanged && !removeAll) checkHostsFileRoom(hostsBytes, written.hostsBlock);
    // An anchor that cannot be read (an older helper left its folder 0700)
    // never holds up the hosts file: the helper is asked to write it, and it
    // mends the folder's mode on the way.
    bool anchorUnreadable = false;
    std::optional<std::string> anchorBytes;
    try {
      anchorBytes = readWholeFileIfPresent(m_paths.pfAnchorPath);
    } catch (const std::system_error&) {
      anchorUnreadable = true;
    }
    const bool managePF =
        anchorUnreadable || anchorBytes.has_value() || !rules.desiredState.domains.empty();
    const bool pfChanged =
        managePF &&
        (anchorUnreadable || anchorBytes != std::optional<std::string>(rules.pfAnchorRules));

    if (!hostsChanged && !pfChanged) {
      // Nothing to do: a missing or outdated helper is no reason to fail.
      DomainBlockHelperStatus status;
      status.installState = current.installState;
      status.helperVersion = current.helperVersion ? current.helperVersion
                                                   : std::optional(m_configuration.helperVersion);
      status.appVersion = current.appVersion ? current.appVersion : m_appVersion;
      status.activeDomains = rules.desiredState.domains;
      status.lastAppliedAt = rules.desiredState.generatedAt;
      status.skippedDomains = removeAll ? std::vector<std::string>{} : skipped;
      {
        std::lock_guard lock(m_statusMutex);
        m_lastStatus = status;
      }
      return {status, false, false, {}};
    }

    if (current.installState == DomainBlockHelperInstallState::needsUpgrade) {
      if (current.installProblem)
        throw DomainBlockHelperError::helperUnavailable(*current.installProblem);
      throw DomainBlockHelperError::versionMismatch(current.appVersion, current.helperVersion);
    }
    if (!installed) throw notInstalledError();

    const std::string requestId = m_newRequestId();
    const auto setAwaited = [this](std::string id) {
      std::lock_guard lock(m_statusMutex);
      m_awaitedRequestId = std::move(id);
    };
    setAwaited(requestId);
    DomainBlockLaunchDaemonStatus answer;
    try {
      writeRequest(requestId, rules, removeAll, managePF);
      answer = waitForStatus(requestId, kStatusTimeoutSeconds);
    } catch (...) {
      setAwaited({});
      throw;
    }
    setAwaited({});

    DomainBlockHelperStatus status;
    status.installState = DomainBlockHelperInstallState::installed;
    status.helperVersion =
        answer.helperVersion ? answer.helperVersion : std::optional(m_configuration.helperVersion);
    status.appVersion = answer.appVersion ? answer.appVersion : m_appVersion;
    status.activeDomains = answer.activeDomains;
    status.lastAppliedAt =
        answer.generatedAt ? answer.generatedAt : std::optional(rules.desiredState.generatedAt);
    status.lastErrorDescription = answer.lastErrorDescription;
    status.skippedDomains = answer.skippedDomains;
    {
      std::lock_guard lock(m_statusMutex);
      m_lastStatus = status;
    }
    return {status, hostsChanged, pfChanged, {"LaunchDaemon request applied."}};
  } catch (const std::exception& error) {
    if (installed) recordFailure(error.what());
    throw;
  }
}

}  // namespace kelvra
