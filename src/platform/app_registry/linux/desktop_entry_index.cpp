#include "platform/app_registry/linux/desktop_entry_index.h"

#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

namespace kelvra::platform {
namespace fs = std::filesystem;

namespace {

std::string envOr(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::string(value) : fallback;
}

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// Value escapes of the desktop-entry format: \s \n \t \r \\ (and \; inside lists).
std::string unescapeValue(std::string_view raw, bool keepListSeparators) {
  std::string out;
  out.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\\' || i + 1 == raw.size()) {
      out.push_back(raw[i]);
      continue;
    }
    const char next = raw[++i];
    switch (next) {
      case 's': out.push_back(' '); break;
      case 'n': out.push_back('\n'); break;
      case 't': out.push_back('\t'); break;
      case 'r': out.push_back('\r'); break;
      case '\\': out.push_back('\\'); break;
      case ';':
        if (keepListSeparators) out.push_back('\\');
        out.push_back(';');
        break;
      default: out.push_back('\\'); out.push_back(next); break;
    }
  }
  return out;
}

std::vector<std::string> splitList(std::string_view raw) {
  std::vector<std::string> items;
  std::string current;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == ';') {
      current.push_back(';');
      ++i;
    } else if (raw[i] == ';') {
      if (!current.empty()) items.push_back(current);
      current.clear();
    } else {
      current.push_back(raw[i]);
    }
  }
  if (!current.empty()) items.push_back(current);
  return items;
}

}  // namespace

std::vector<fs::path> defaultApplicationDirectories() {
  const fs::path home = envOr("HOME", "/");
  std::vector<fs::path> dirs;
  dirs.push_back(fs::path(envOr("XDG_DATA_HOME", (home / ".local/share").string())) / "applications");
  std::stringstream systemDirs(envOr("XDG_DATA_DIRS", "/usr/local/share:/usr/share"));
  bool systemList = false;
  for (std::string item; std::getline(systemDirs, item, ':');) {
    if (item.empty() || !fs::path(item).is_absolute()) continue;
    const fs::path dir = fs::path(item).lexically_normal();
    systemList = systemList || dir == "/usr/share" || dir == "/usr/share/" || dir == "/usr/local/share" ||
                 dir == "/usr/local/share/";
    dirs.push_back(dir / "applications");
  }
  // Flatpak and Snap export their entries outside the standard list when the
  // session was not started with their XDG_DATA_DIRS additions. A list that
  // names no system folder is private (a test world, a sandbox) and is taken
  // as it stands.
  dirs.push_back(home / ".local/share/flatpak/exports/share/applications");
  if (systemList) {
    dirs.push_back("/var/lib/flatpak/exports/share/applications");
    dirs.push_back("/var/lib/snapd/desktop/applications");
  }
  std::vector<fs::path> unique;
  std::set<fs::path> seen;
  for (auto& dir : dirs) {
    if (seen.insert(dir.lexically_normal()).second) unique.push_back(dir.lexically_normal());
  }
  return unique;
}

std::vector<std::string> localeVariantsOf(std::string_view locale) {
  std::string text(locale);
  if (text.empty() || text == "C" || text == "POSIX" || text.rfind("C.", 0) == 0) return {};
  std::string modifier;
  if (auto at = text.find('@'); at != std::string::npos) {
    modifier = text.substr(at);
    text.erase(at);
  }
  if (auto dot = text.find('.'); dot != std::string::npos) text.erase(dot);
  std::string language = text;
  std::string country;
  if (auto underscore = text.find('_'); underscore != std::string::npos) {
    language = text.substr(0, underscore);
    country = text.substr(underscore);
  }
  std::vector<std::string> variants;
  if (!country.empty() && !modifier.empty()) variants.push_back(language + country + modifier);
  if (!country.empty()) variants.push_back(language + country);
  if (!modifier.empty()) variants.push_back(language + modifier);
  variants.push_back(language);
  return variants;
}

std::string messageLocale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return {};
}

std::string executableOfExecLine(std::string_view exec) {
  std::vector<std::string> words;
  std::string current;
  bool quoted = false;
  bool inWord = false;
  for (size_t i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    if (quoted) {
      if (c == '\\' && i + 1 < exec.size()) {
        current.push_back(exec[++i]);
      } else if (c == '"') {
        quoted = false;
      } else {
        current.push_back(c);
      }
    } else if (c == '"') {
      quoted = true;
      inWord = true;
    } else if (c == ' ' || c == '\t') {
      if (inWord) words.push_back(current);
      current.clear();
      inWord = false;
    } else {
      current.push_back(c);
      inWord = true;
    }
  }
  if (inWord) words.push_back(current);
  size_t index = 0;
  if (!words.empty() && fs::path(words[0]).filename() == "env") {
    index = 1;
    while (index < words.size() && (words[index].find('=') != std::string::npos || words[index].rfind("-", 0) == 0)) {
      ++index;
    }
  }
  if (index >= words.size()) return {};
  return fs::path(words[index]).filename().string();
}

std::optional<ParsedDesktopEntry> parseDesktopEntry(std::string_view contents, std::string id,
                                                    const std::vector<std::string>& localeVariants) {
  std::map<std::string, std::string> keys;
  bool inMainGroup = false;
  bool sawMainGroup = false;
  std::istringstream lines{std::string(contents)};
  for (std::string line; std::getline(lines, line);) {
    const auto text = trim(line);
    if (text.empty() || text.front() == '#') continue;
    if (text.front() == '[') {
      if (sawMainGroup && inMainGroup) break;  // only the first group matters
      inMainGroup = text == "[Desktop Entry]";
      sawMainGroup = sawMainGroup || inMainGroup;
      continue;
    }
    if (!inMainGroup) continue;
    const auto equals = text.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string key(trim(text.substr(0, equals)));
    if (keys.count(key)) continue;  // the first occurrence wins
    keys[key] = std::string(trim(text.substr(equals + 1)));
  }
  if (!sawMainGroup) return std::nullopt;
  ParsedDesktopEntry parsed;
  parsed.hidden = keys["Hidden"] == "true";
  if (!parsed.hidden && keys["Type"] != "Application") return std::nullopt;

  auto& entry = parsed.entry;
  entry.id = std::move(id);
  for (const auto& variant : localeVariants) {
    if (auto it = keys.find("Name[" + variant + "]"); it != keys.end() && !it->second.empty()) {
      entry.name = unescapeValue(it->second, false);
      break;
    }
  }
  if (entry.name.empty()) entry.name = unescapeValue(keys["Name"], false);
  entry.iconName = unescapeValue(keys["Icon"], false);
  entry.categories = splitList(unescapeValue(keys["Categories"], true));
  entry.startupWmClass = unescapeValue(keys["StartupWMClass"], false);
  entry.executable = executableOfExecLine(unescapeValue(keys["Exec"], false));
  return parsed;
}

DesktopEntryIndex DesktopEntryIndex::build(const std::vector<fs::path>& directories,
                                           const std::vector<std::string>& localeVariants,
                                           const std::vector<AppEntry>& ownEntries) {
  DesktopEntryIndex index;
  std::set<std::string> claimed;  // IDs decided by a higher folder, masks included
  for (const auto& dir : directories) {
    std::error_code error;
    if (!fs::is_directory(dir, error)) continue;
    std::vector<std::pair<std::string, fs::path>> found;
    for (fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
      if (it->path().extension() != ".desktop") continue;
      if (!it->is_regular_file(error)) continue;
      auto relative = it->path().lexically_relative(dir).string();
      relative.erase(relative.size() - std::string(".desktop").size());
      for (char& c : relative) {
        if (c == '/') c = '-';
      }
      found.emplace_back(relative, it->path());
    }
    std::sort(found.begin(), found.end());
    for (const auto& [id, path] : found) {
      if (claimed.count(id)) continue;
      std::ifstream file(path, std::ios::binary);
      if (!file) continue;
      std::ostringstream contents;
      contents << file.rdbuf();
      auto parsed = parseDesktopEntry(contents.str(), id, localeVariants);
      if (!parsed) continue;
      claimed.insert(id);
      if (parsed->hidden) continue;
      index.m_entries.emplace(id, std::move(parsed->entry));
    }
  }
  // An installed copy wins; a masked one still names our own windows.
  for (const auto& entry : ownEntries) index.m_entries.emplace(entry.id, entry);
  for (const auto& [id, entry] : index.m_entries) {
    if (!entry.startupWmClass.empty()) index.m_byWmClass.emplace(entry.startupWmClass, id);
    if (!entry.executable.empty()) index.m_byExecutable.emplace(entry.executable, id);
  }
  return index;
}

const AppEntry* DesktopEntryIndex::find(const std::string& id) const {
  const auto it = m_entries.find(id);
  return it == m_entries.end() ? nullptr : &it->second;
}

std::optional<std::string> DesktopEntryIndex::idForStartupWmClass(const std::string& wmClass) const {
  const auto it = m_byWmClass.find(wmClass);
  if (it == m_byWmClass.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> DesktopEntryIndex::idForExecutable(const std::string& program) const {
  const auto it = m_byExecutable.find(program);
  if (it == m_byExecutable.end()) return std::nullopt;
  return it->second;
}

std::vector<AppEntry> DesktopEntryIndex::all() const {
  std::vector<AppEntry> entries;
  entries.reserve(m_entries.size());
  for (const auto& [id, entry] : m_entries) entries.push_back(entry);
  return entries;
}

}  // namespace kelvra::platform
