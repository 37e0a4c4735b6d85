#pragma once

#include <QObject>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/app_registry/app_registry.h"
#include "platform/app_registry/linux/desktop_entry_index.h"

class QFileSystemWatcher;

namespace kelvra::platform {

// The Linux registry: a desktop-entry index over the application folders,
// built in the constructor and rebuilt (debounced) when a watched folder
// changes. Lives on the thread that created it; the queries may be called
// from any thread (the index is swapped under a mutex).
class DesktopEntryRegistry final : public QObject, public AppRegistry {
  Q_OBJECT
 public:
  // `ownEntries`: the running program's own entries (DesktopEntryIndex::build).
  explicit DesktopEntryRegistry(
      std::vector<std::filesystem::path> directories = defaultApplicationDirectories(),
      std::vector<AppEntry> ownEntries = {}, QObject* parent = nullptr);
  ~DesktopEntryRegistry() override;

  std::optional<AppEntry> entry(const std::string& id) const override;
  bool isKnownApplicationId(const std::string& text) const override;
  std::vector<AppEntry> allEntries() const override;
  std::optional<std::string> idForStartupWmClass(const std::string& wmClass) const override;
  std::optional<std::string> idForExecutable(const std::string& program) const override;

  // Rebuilds the index now.
  void refresh();

 Q_SIGNALS:
  void refreshed();

 private:
  void watchDirectories();
  std::shared_ptr<const DesktopEntryIndex> current() const;

  std::vector<std::filesystem::path> m_directories;
  std::vector<AppEntry> m_ownEntries;
  QFileSystemWatcher* m_watcher;
  QTimer m_debounce;
  mutable std::mutex m_mutex;
  std::shared_ptr<const DesktopEntryIndex> m_index;
};

}  // namespace kelvra::platform
