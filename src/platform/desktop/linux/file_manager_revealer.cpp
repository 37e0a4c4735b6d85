#include "platform/desktop/linux/file_manager_revealer.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

#include "base/log.h"
#include "platform/desktop/linux/desktop_dbus_names.h"

namespace kelvra::platform {

namespace names = desktop_names;

namespace {
constexpr const char* kLogComponent = "Reveal";
QString qs(const char* text) {
  return QString::fromLatin1(text);
}
}  // namespace

FileManagerRevealer::FileManagerRevealer(QDBusConnection sessionBus, int callTimeoutMs,
                                         QObject* parent)
    : QObject(parent), m_bus(std::move(sessionBus)), m_callTimeoutMs(callTimeoutMs) {}

FileManagerRevealer::~FileManagerRevealer() = default;

void FileManagerRevealer::reveal(const QStringList& paths, Completion done) {
  QStringList items;
  for (const QString& path : paths) {
    // A relative path would be resolved against whatever folder the
    // application happens to run in.
    if (QDir::isAbsolutePath(path)) {
      items << QDir::cleanPath(path);
    } else {
      logLine(kLogComponent, "Ignored a relative path: " + path.toStdString(), LogLevel::Warning);
    }
  }
  if (items.isEmpty() || !m_bus.isConnected()) {
    if (!items.isEmpty())
      logLine(kLogComponent, "No session bus; opening the folders instead", LogLevel::Warning);
    QTimer::singleShot(0, this, [this, items, done = std::move(done)] {
      const RevealResult result =
          items.isEmpty() ? RevealResult::failed : openContainingFolders(items);
      if (done) done(result);
    });
    return;
  }

  QStringList uris;
  for (const QString& item : items) uris << QUrl::fromLocalFile(item).toString(QUrl::FullyEncoded);
  auto call =
      QDBusMessage::createMethodCall(qs(names::kFileManagerService), qs(names::kFileManagerPath),
                                     qs(names::kFileManagerInterface), qs(names::kShowItemsMethod));
  call << uris << QString();
  auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, m_callTimeoutMs), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, watcher, items, done = std::move(done)] {
            watcher->deleteLater();
            RevealResult result = RevealResult::shownInFileManager;
            if (watcher->isError()) {
              const QDBusError error = watcher->error();
              logLine(kLogComponent,
                      "No file manager showed the items (" + error.name().toStdString() + ": " +
                          error.message().toStdString() + "); opening the folders instead",
                      LogLevel::Warning);
              result = openContainingFolders(items);
            } else {
              logLine(kLogComponent,
                      "The file manager shows " + std::to_string(items.size()) + " item(s)");
            }
            if (done) done(result);
          });
}

RevealResult FileManagerRevealer::openContainingFolders(const QStringList& paths) {
  QStringList folders;
  for (const QString& path : paths) {
    const QFileInfo info(path);
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    if (!folders.contains(folder)) folders << folder;
  }
  bool opened = false;
  for (const QString& folder : folders) {
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(folder))) {
      opened = true;
      logLine(kLogComponent, "Opened the folder " + folder.toStdString());
    } else {
      logLine(kLogComponent, "Cannot open the folder " + folder.toStdString(), LogLevel::Warning);
    }
  }
  return opened ? RevealResult::openedFolder : RevealResult::failed;
}

std::unique_ptr<FileRevealer> createLinuxFileRevealer() {
  return std::make_unique<FileManagerRevealer>(QDBusConnection::sessionBus());
}

}  // namespace kelvra::platform
