#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <cstdint>
#include <vector>

#include "platform/desktop/folder_chooser.h"

class QDBusMessage;

namespace kelvra::platform {

// Chooses a folder through org.freedesktop.portal.FileChooser.OpenFile with
// `directory` set. The portal answers through a Request object: this class
// predicts its path from the connection's unique name and a fresh
// handle_token, subscribes to its Response signal before calling (so a quick
// answer is not lost), and follows the path the portal returns when an older
// portal chose its own. The Response is accepted only from the owner of
// org.freedesktop.portal.Desktop.
//
// Outcomes: Response 0 with a file: URI → chosen (a local path); 1 →
// cancelled; 2, no URI or a non-file: URI → failed; no session bus, or an
// error or timeout of the OpenFile call itself → noPortal.
class PortalFolderChooser final : public QObject, public FolderChooser {
  Q_OBJECT
 public:
  // Starting the portal on first use can take a few seconds; the dialog
  // itself is not bounded by this timeout.
  static constexpr int kDefaultCallTimeoutMs = 10000;

  explicit PortalFolderChooser(QDBusConnection sessionBus,
                               int callTimeoutMs = kDefaultCallTimeoutMs,
                               QObject* parent = nullptr);
  // Closes the dialogs still open (Request.Close); their callbacks never run.
  ~PortalFolderChooser() override;

  void chooseFolder(const FolderChooserOptions& options, Completion done) override;

  // The portal's request path for a connection's unique name and a token:
  // /org/freedesktop/portal/desktop/request/<name without ':' and '.' as '_'>/<token>.
  static QString requestPath(const QString& uniqueName, const QString& token);
  // The outcome of a successful Response: the first URI as a local folder.
  static FolderChoice choiceFromUris(const QStringList& uris);

 private Q_SLOTS:
  void onResponse(uint response, const QVariantMap& results, const QDBusMessage& message);

 private:
  struct Pending {
    std::uint64_t id = 0;
    QString handle;  // the Request object path being watched
    Completion done;
  };

  bool watch(const QString& handle);
  void unwatch(const QString& handle);
  void finish(std::uint64_t id, const FolderChoice& choice);
  void finishLater(Completion done, FolderChoice choice);

  QDBusConnection m_bus;
  int m_callTimeoutMs;
  std::uint64_t m_nextId = 1;
  std::vector<Pending> m_pending;
};

}  // namespace kelvra::platform
