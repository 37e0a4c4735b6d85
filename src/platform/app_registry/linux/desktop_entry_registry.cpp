#include "platform/app_registry/linux/desktop_entry_registry.h"

#include <QFileSystemWatcher>
#include <QString>

#include <system_error>

#include "base/log.h"

namespace kelvra::platform {
namespace fs = std::filesystem;

namespace {
// Package managers write several files in a burst; one rebuild covers them.
constexpr int kRefreshDebounceMs = 300;
}  // namespace

DesktopEntryRegistry::DesktopEntryRegistry(std::vector<fs::path> directories,
                                           std::vector<AppEntry> ownEntries, QObject* parent)
    : QObject(parent),
      m_directories(std::move(directories)),
      m_ownEntries(std::move(ownEntries)),
      m_watcher(new QFileSystemWatcher(this)) {
  m_debounce.setSingleShot(true);
  m_debounce.setInterval(kRefreshDebounceMs);
  connect(&m_debounce, &QTimer::timeout, this, &DesktopEntryRegistry::refresh);
  connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { m_debounce.start(); });
  refresh();
}

DesktopEntryRegistry::~DesktopEntryRegistry() = default;

void DesktopEntryRegistry::refresh() {
  auto index = std::make_shared<const DesktopEntryIndex>(
      DesktopEntryIndex::build(m_directories, localeVariantsOf(messageLocale()), m_ownEntries));
  {
    std::lock_guard lock(m_mutex);
    m_index = std::move(index);
  }
  watchDirectories();
  Q_EMIT refreshed();
}

void DesktopEntryRegistry::watchDirectories() {
  // Subfolders count too: their files get IDs with a "-" for each level.
  QStringList wanted;
  for (const auto& dir : m_directories) {
    std::error_code error;
    if (!fs::is_directory(dir, error)) continue;
    wanted << QString::fromStdString(dir.string());
    for (fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
      if (it->is_directory(error)) wanted << QString::fromStdString(it->path().string());
    }
  }
  const QStringList watched = m_watcher->directories();
  QStringList toAdd;
  for (const auto& path : wanted) {
    if (!watched.contains(path)) toAdd << path;
  }
  if (!toAdd.isEmpty()) {
    const QStringList failed = m_watcher->addPaths(toAdd);
    for (const auto& path : failed) {
      logLine("AppRegistry", "Cannot watch " + path.toStdString(), LogLevel::Warning);
    }
  }
}

std::shared_ptr<const DesktopEntryIndex> DesktopEntryRegistry::current() const {
  std::lock_guard lock(m_mutex);
  return m_index;
}

std::optional<AppEntry> DesktopEntryRegistry::entry(const std::string& id) const {
  const auto index = current();
  if (const auto* found = index->find(id)) return *found;
  return std::nullopt;
}

bool DesktopEntryRegistry::isKnownApplicationId(const std::string& text) const {
  return current()->find(text) != nullptr;
}

std::vector<AppEntry> DesktopEntryRegistry::allEntries() const { return current()->all(); }

std::optional<std::string> DesktopEntryRegistry::idForStartupWmClass(const std::string& wmClass) const {
  return current()->idForStartupWmClass(wmClass);
}

std::optional<std::string> DesktopEntryRegistry::idForExecutable(const std::string& program) const {
  return current()->idForExecutable(program);
}

}  // namespace kelvra::platform
