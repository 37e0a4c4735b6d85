#include "settings/cli_integration_service.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/file_error.h"

namespace kelvra::settings {
namespace fs = std::filesystem;

namespace {

// "." and ".." resolved, repeated and trailing separators dropped.
fs::path standardised(const fs::path& path) {
  fs::path normal = path.lexically_normal();
  if (normal.has_relative_path() && normal.filename().empty()) normal = normal.parent_path();
  return normal;
}

std::optional<fs::path> readLink(const fs::path& path) {
  std::error_code error;
  fs::path target = fs::read_symlink(path, error);
  if (error) return std::nullopt;
  return target;
}

std::vector<std::string> pathEntries(const std::string& searchPath) {
  std::vector<std::string> entries;
  size_t start = 0;
  while (start <= searchPath.size()) {
    const size_t colon = searchPath.find(':', start);
    const size_t end = colon == std::string::npos ? searchPath.size() : colon;
    if (end > start) entries.push_back(searchPath.substr(start, end - start));
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return entries;
}

// A name for the repair's temporary link, unique in this process.
fs::path temporaryLinkPath(const fs::path& folder) {
  static std::atomic<unsigned> counter{0};
  return folder / (".kelvra-link-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
}

}  // namespace

CLIInstallError CLIInstallError::conflict(const std::string& path) {
  return CLIInstallError(Kind::conflict, "A different file already exists at " + path +
                                             ". Remove it or choose a different install location.");
}

CLIInstallError CLIInstallError::missingBinary() {
  return CLIInstallError(Kind::missingBinary,
                         "The bundled kelvra binary was not found. Rebuild or reinstall kelvra.");
}

CLIIntegrationService::CLIIntegrationService(Locations locations)
    : m_locations(std::move(locations)) {}

std::optional<fs::path> CLIIntegrationService::toolPath() const {
  if (!m_locations.resourcesFolder) return std::nullopt;
  return standardised(*m_locations.resourcesFolder / "kelvra");
}

std::optional<fs::path> CLIIntegrationService::bundledBinaryPath() const {
  const auto tool = toolPath();
  if (!tool) return std::nullopt;
  struct stat status {};
  if (::stat(tool->c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  if (::access(tool->c_str(), X_OK) != 0) return std::nullopt;
  return tool;
}

std::optional<fs::path> CLIIntegrationService::bundledSkillsDirectory() const {
  if (!m_locations.resourcesFolder) return std::nullopt;
  const fs::path skills = standardised(*m_locations.resourcesFolder / "skills");
  std::error_code error;
  if (!fs::is_directory(skills, error)) return std::nullopt;
  return skills;
}

fs::path CLIIntegrationService::installDirectory() const {
  return m_locations.home / ".local" / "bin";
}

fs::path CLIIntegrationService::linkPath() const {
  return installDirectory() / "kelvra";
}

LinkInspection CLIIntegrationService::inspectInstallLink() const {
  const fs::path link = linkPath();
  struct stat status {};
  if (::lstat(link.c_str(), &status) != 0) {
    // ENOTDIR: a file stands where the folder should be; nothing is at the
    // link path itself. Anything else we cannot look at is not ours.
    return errno == ENOENT || errno == ENOTDIR ? LinkInspection::absent : LinkInspection::foreign;
  }
  if (!S_ISLNK(status.st_mode)) return LinkInspection::foreign;
  const auto destination = readLink(link);
  const auto tool = toolPath();
  if (!destination || !tool) return LinkInspection::foreign;
  const fs::path resolved =
      standardised(destination->is_absolute() ? *destination : link.parent_path() / *destination);
  if (resolved == *tool) return LinkInspection::ownLink;
  std::error_code error;
  if (fs::equivalent(resolved, *tool, error) && !error) return LinkInspection::ownLink;
  return LinkInspection::foreign;
}

CLIInstallStatus CLIIntegrationService::status() const {
  if (!bundledBinaryPath()) return {CLIInstallState::missingBinary, {}};
  switch (inspectInstallLink()) {
    case LinkInspection::absent:
      return {CLIInstallState::notInstalled, {}};
    case LinkInspection::ownLink:
      return {CLIInstallState::installed, {}};
    case LinkInspection::foreign:
      break;
  }
  return CLIInstallStatus::conflict(linkPath().string());
}

void CLIIntegrationService::install() const {
  const auto tool = bundledBinaryPath();
  if (!tool) throw CLIInstallError::missingBinary();
  const fs::path folder = installDirectory();
  const fs::path link = linkPath();
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) throw FileError("create folder", folder, error.value());

  switch (inspectInstallLink()) {
    case LinkInspection::foreign:
      throw CLIInstallError::conflict(link.string());
    case LinkInspection::absent:
      // A plain create: whatever appeared meanwhile is not ours to replace.
      if (::symlink(tool->c_str(), link.c_str()) != 0) {
        if (errno == EEXIST) throw CLIInstallError::conflict(link.string());
        throw FileError("create link", link, errno);
      }
      return;
    case LinkInspection::ownLink:
      break;
  }

  // Repair: a fresh link renamed over ours, so the path is never empty.
  fs::path temporary = temporaryLinkPath(folder);
  while (::symlink(tool->c_str(), temporary.c_str()) != 0) {
    if (errno != EEXIST) throw FileError("create link", temporary, errno);
    temporary = temporaryLinkPath(folder);
  }
  if (inspectInstallLink() == LinkInspection::foreign) {
    ::unlink(temporary.c_str());
    throw CLIInstallError::conflict(link.string());
  }
  if (::rename(temporary.c_str(), link.c_str()) != 0) {
    const int renameError = errno;
    ::unlink(temporary.c_str());
    throw FileError("replace link", link, renameError);
  }
}

void CLIIntegrationService::uninstall() const {
  const fs::path link = linkPath();
  switch (inspectInstallLink()) {
    case LinkInspection::absent:
      return;
    case LinkInspection::foreign:
      throw CLIInstallError::conflict(link.string());
    case LinkInspection::ownLink:
      if (::unlink(link.c_str()) != 0 && errno != ENOENT)
        throw FileError("remove link", link, errno);
      return;
  }
}

bool CLIIntegrationService::isInstallDirectoryOnPath() const {
  const fs::path target = standardised(installDirectory());
  for (const std::string& entry : pathEntries(m_locations.searchPath)) {
    fs::path candidate;
    if (entry == "~" || entry.rfind("~/", 0) == 0) {
      candidate = m_locations.home / entry.substr(entry.size() > 1 ? 2 : 1);
    } else {
      candidate = entry;
    }
    if (candidate.is_relative()) candidate = m_locations.workingDirectory / candidate;
    if (standardised(candidate) == target) return true;
  }
  return false;
}

std::optional<fs::path> resolveResourcesFolder(const fs::path& binaryFolder) {
  for (const fs::path& candidate :
       {binaryFolder / ".." / "lib" / "kelvra", binaryFolder / ".." / "cli"}) {
    std::error_code error;
    if (fs::is_directory(candidate, error)) return standardised(fs::absolute(candidate, error));
  }
  return std::nullopt;
}

}  // namespace kelvra::settings
