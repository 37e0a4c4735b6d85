#include "blocking/enforcement/local_domain_block_helper_client.h"

#include <sys/stat.h>
#include <unistd.h>

#include <future>
#include <system_error>

#include "base/atomic_file.h"
#include "blocking/enforcement/domain_block_hosts_file.h"
#include "blocking/enforcement/privileged_domain_block_helper_client.h"

namespace kelvra {
namespace {

std::optional<std::string> readOrFail(const std::filesystem::path& path) {
  try {
    return readWholeFileIfPresent(path);
  } catch (const std::system_error&) {
    throw DomainBlockHelperError::fileReadFailed(path.string());
  }
}

}  // namespace

LocalDomainBlockHelperClient::Commands LocalDomainBlockHelperClient::Commands::forThisSystem() {
  Commands commands;
  for (const auto& command : {Command{"/usr/bin/resolvectl", {"flush-caches"}},
                              Command{"/usr/sbin/nscd", {"-i", "hosts"}}}) {
    if (::access(command.executable.c_str(), X_OK) == 0)
      commands.afterHostsChange.push_back(command);
  }
  return commands;
}

LocalDomainBlockHelperClient::LocalDomainBlockHelperClient(
    DomainBlockSystemPaths paths, std::shared_ptr<DomainBlockCommandRunning> commandRunner,
    Commands commands)
    : m_paths(std::move(paths)),
      m_compiler(DomainBlockRuleCompiler().withHostsMarkers(m_paths.hostsMarkers)),
      m_commandRunner(std::move(commandRunner)),
      m_commands(std::move(commands)) {
  // Nothing to install: it writes the files itself.
  m_lastStatus.installState = DomainBlockHelperInstallState::installed;
}

DomainBlockHelperStatus LocalDomainBlockHelperClient::status() {
  std::lock_guard lock(m_mutex);
  return m_lastStatus;
}

DomainBlockHelperApplyResult LocalDomainBlockHelperClient::apply(
    const DomainBlockDesiredState& state) {
  return applyCompiled(m_compiler.compile(state), false);
}

void LocalDomainBlockHelperClient::writeAtomically(const std::string& bytes,
                                                   const std::filesystem::path& target) {
  std::filesystem::create_directories(target.parent_path());
  struct stat existing {};
  const mode_t mode = ::stat(target.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644;
  try {
    writeFileAtomically(target, bytes, mode);
  } catch (const std::exception&) {
    throw DomainBlockHelperError::fileWriteFailed(target.string());
  }
}

std::string LocalDomainBlockHelperClient::runCommandDetached(
    const std::string& executable, const std::vector<std::string>& arguments) {
  auto running = std::async(std::launch::async, [executable, arguments] {
    return runDomainBlockCommand(executable, arguments, std::string());
  });
  const auto result = running.get();
  if (result.exitCode != 0) {
    std::string command = executable;
    for (const auto& argument : arguments) command += " " + argument;
    throw DomainBlockHelperError::commandFailed(command, result.exitCode, result.output);
  }
  return result.output;
}

DomainBlockHelperApplyResult LocalDomainBlockHelperClient::applyCompiled(
    const DomainBlockCompiledRules& rules, bool clearHosts) {
  std::lock_guard lock(m_mutex);
  try {
    return applyLocked(rules, clearHosts);
  } catch (const DomainBlockHelperError& error) {
    m_lastStatus.lastErrorDescription = error.errorDescription();
    throw;
  } catch (const std::exception& error) {
    m_lastStatus.lastErrorDescription = error.what();
    throw DomainBlockHelperError::fileWriteFailed(m_paths.hostsPath.string());
  }
}

DomainBlockHelperApplyResult LocalDomainBlockHelperClient::applyLocked(
    const DomainBlockCompiledRules& rules, bool clearHosts) {
  const auto& desired = rules.desiredState;
  const auto hostsBytes = readOrFail(m_paths.hostsPath);
  const bool removeAll = clearHosts || desired.domains.empty();
  // Both splices check size and encoding before anything is written.
  const auto& markers = m_paths.hostsMarkers;
  const std::string newHosts =
      removeAll ? DomainBlockHostsFile::removingOwnedBlock(hostsBytes, markers)
                : DomainBlockHostsFile::replacingOwnedBlock(hostsBytes, rules.hostsBlock, markers);
  const bool hostsChanged = DomainBlockHostsFile::ownedBlockNeedsRewrite(
      DomainBlockHostsFile::ownedBlock(hostsBytes, markers), rules.hostEntries, removeAll);
  if (hostsChanged) writeAtomically(newHosts, m_paths.hostsPath);

  std::vector<std::string> output;
  const auto anchorBytes = readOrFail(m_paths.pfAnchorPath);
  const bool managePF = anchorBytes.has_value() || !desired.domains.empty();
  bool anchorChanged = false;
  if (managePF && anchorBytes.value_or("") != rules.pfAnchorRules) {
    writeAtomically(rules.pfAnchorRules, m_paths.pfAnchorPath);
    anchorChanged = true;
    if (m_commandRunner) {
      for (const auto& command : m_commands.afterAnchorChange) {
        output.push_back(runCommandDetached(command.executable, command.arguments));
      }
    }
  }
  if (hostsChanged && m_commandRunner) {
    for (const auto& command : m_commands.afterHostsChange) {
      output.push_back(runCommandDetached(command.executable, command.arguments));
    }
  }

  m_lastStatus.installState = DomainBlockHelperInstallState::installed;
  m_lastStatus.activeDomains = desired.domains;
  m_lastStatus.lastAppliedAt = desired.generatedAt;
  m_lastStatus.lastErrorDescription.reset();
  return {m_lastStatus, hostsChanged, anchorChanged, std::move(output)};
}

}  // namespace kelvra
