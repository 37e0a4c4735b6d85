#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace kelvra::settings {

// What lies at the link path, as the command-line access pane shows it.
enum class CLIInstallState { installed, notInstalled, missingBinary, conflict };

struct CLIInstallStatus {
  CLIInstallState state = CLIInstallState::notInstalled;
  std::string conflictPath;  // the link path, for `conflict`

  static CLIInstallStatus conflict(std::string path) {
    return {CLIInstallState::conflict, std::move(path)};
  }
  friend bool operator==(const CLIInstallStatus&, const CLIInstallStatus&) = default;
};

// The link path as a no-follow status sees it.
enum class LinkInspection { absent, ownLink, foreign };

// Install and uninstall refusals; what() is the sentence the pane shows.
class CLIInstallError : public std::runtime_error {
 public:
  enum class Kind { conflict, missingBinary };

  static CLIInstallError conflict(const std::string& path);
  static CLIInstallError missingBinary();

  Kind kind() const { return m_kind; }

 private:
  CLIInstallError(Kind kind, const std::string& text) : std::runtime_error(text), m_kind(kind) {}
  Kind m_kind;
};

// Makes the bundled `kelvra` tool reachable by name through one per-user
// symbolic link, ~/.local/bin/kelvra, that points at the tool's absolute
// path. Nothing else is ever written: an item at the link path that is not
// our link (a file, a folder, a link elsewhere, a dangling link) is left
// alone and reported as a conflict. No state is kept; every answer looks at
// the file system again. A few lstat calls per question, so callable on the
// main thread.
class CLIIntegrationService {
 public:
  struct Locations {
    // Holds the tool `kelvra` and the `skills` folder; none when the
    // installation has no such folder.
    std::optional<std::filesystem::path> resourcesFolder;
    std::filesystem::path home;
    std::string searchPath;                  // the application's PATH
    std::filesystem::path workingDirectory;  // for relative PATH entries
  };

  explicit CLIIntegrationService(Locations locations);

  // The tool when it is a regular file this process may execute.
  std::optional<std::filesystem::path> bundledBinaryPath() const;
  std::optional<std::filesystem::path> bundledSkillsDirectory() const;
  std::filesystem::path installDirectory() const;  // <home>/.local/bin
  std::filesystem::path linkPath() const;          // <home>/.local/bin/kelvra

  // Ours: a symbolic link whose destination, resolved against the link's
  // folder and normalised, is the tool's path or the same file. Holds also
  // while the tool itself is missing, so a stale own link can be removed.
  LinkInspection inspectInstallLink() const;
  CLIInstallStatus status() const;

  // Creates the link, or replaces our own link atomically (a temporary link
  // renamed over it after checking that it is still ours). Throws
  // CLIInstallError or kelvra::FileError.
  void install() const;
  // Removes our own link; nothing there is fine. Throws CLIInstallError for
  // anything else, or kelvra::FileError.
  void uninstall() const;

  // Whether an entry of PATH ("~" expanded, relative entries against the
  // working directory, normalised) is the install directory.
  bool isInstallDirectoryOnPath() const;

 private:
  std::optional<std::filesystem::path> toolPath() const;

  Locations m_locations;
};

// The installation's resources folder beside a binary in `binaryFolder`:
// ../lib/kelvra when installed, else ../cli in the build tree. Never a tool
// found on PATH or in the working directory.
std::optional<std::filesystem::path> resolveResourcesFolder(
    const std::filesystem::path& binaryFolder);

}  // namespace kelvra::settings
