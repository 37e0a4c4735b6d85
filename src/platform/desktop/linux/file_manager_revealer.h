#pragma once

#include <QDBusConnection>
#include <QObject>

#include "platform/desktop/file_revealer.h"

namespace kelvra::platform {

// Asks the session's file manager to show items selected
// (org.freedesktop.FileManager1.ShowItems, without a startup id). The call is
// asynchronous; when nobody owns the name, the call fails or it times out,
// the containing folder of each file (a folder itself) opens through
// QDesktopServices instead, each folder once.
class FileManagerRevealer final : public QObject, public FileRevealer {
  Q_OBJECT
 public:
  static constexpr int kDefaultCallTimeoutMs = 5000;

  // `sessionBus` carries the file manager; a disconnected one goes straight
  // to opening folders.
  explicit FileManagerRevealer(QDBusConnection sessionBus,
                               int callTimeoutMs = kDefaultCallTimeoutMs,
                               QObject* parent = nullptr);
  ~FileManagerRevealer() override;

  void reveal(const QStringList& paths, Completion done) override;

 private:
  RevealResult openContainingFolders(const QStringList& paths);

  QDBusConnection m_bus;
  int m_callTimeoutMs;
};

}  // namespace kelvra::platform
