#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/app_registry/app_registry.h"

namespace kelvra::platform {

// The `applications` folders to index, highest priority first: the user's
// data folder, the system data folders, then the Flatpak and Snap exports
// (the system-wide ones only when XDG_DATA_DIRS names a system folder).
// Reads XDG_DATA_HOME and XDG_DATA_DIRS with their standard defaults.
std::vector<std::filesystem::path> defaultApplicationDirectories();

// Parses one desktop entry file. Answers none for anything that is not a
// visible-or-hidden application entry (wrong Type, no [Desktop Entry] group,
// unreadable). `hidden` reports Hidden=true, which masks the ID.
struct ParsedDesktopEntry {
  AppEntry entry;
  bool hidden = false;
};
std::optional<ParsedDesktopEntry> parseDesktopEntry(std::string_view contents, std::string id,
                                                    const std::vector<std::string>& localeVariants);

// "de_DE.UTF-8@euro" → {"de_DE@euro", "de_DE", "de@euro", "de"}: the Name[...]
// keys to try, best first. Empty for "C" and "POSIX".
std::vector<std::string> localeVariantsOf(std::string_view locale);
// The message locale of the process from LC_ALL, LC_MESSAGES, LANG.
std::string messageLocale();

// The program name of an Exec line: the first word, unquoted, without its
// folder; "env VAR=x prog" gives "prog". Empty when there is none.
std::string executableOfExecLine(std::string_view exec);

// An immutable index of the entries found in a list of folders. The first
// folder that has an ID wins, as the desktop-entry rules say; a Hidden entry
// masks the ID in every later folder. `ownEntries` are the running program's
// own entries: known under their IDs even where no folder has them (a build
// that is not installed), so the program's windows get the same identity on
// every window system.
class DesktopEntryIndex {
 public:
  static DesktopEntryIndex build(const std::vector<std::filesystem::path>& directories,
                                 const std::vector<std::string>& localeVariants,
                                 const std::vector<AppEntry>& ownEntries = {});

  const AppEntry* find(const std::string& id) const;
  std::optional<std::string> idForStartupWmClass(const std::string& wmClass) const;
  std::optional<std::string> idForExecutable(const std::string& program) const;
  std::vector<AppEntry> all() const;
  size_t size() const { return m_entries.size(); }

 private:
  std::map<std::string, AppEntry> m_entries;
  std::map<std::string, std::string> m_byWmClass;
  std::map<std::string, std::string> m_byExecutable;
};

}  // namespace kelvra::platform
