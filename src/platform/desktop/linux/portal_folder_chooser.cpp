#include "platform/desktop/linux/portal_folder_chooser.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>
#include <algorithm>

#include "base/log.h"
#include "platform/desktop/linux/desktop_dbus_names.h"

namespace kelvra::platform {

namespace names = desktop_names;

namespace {

constexpr const char* kLogComponent = "FolderChooser";

QString qs(const char* text) {
  return QString::fromLatin1(text);
}

FolderChoice failedChoice(const QString& text) {
  return FolderChoice{FolderChoiceStatus::failed, {}, text};
}

}  // namespace

PortalFolderChooser::PortalFolderChooser(QDBusConnection sessionBus, int callTimeoutMs,
                                         QObject* parent)
    : QObject(parent), m_bus(std::move(sessionBus)), m_callTimeoutMs(callTimeoutMs) {}

PortalFolderChooser::~PortalFolderChooser() {
  for (const Pending& pending : m_pending) {
    auto close =
        QDBusMessage::createMethodCall(qs(names::kPortalService), pending.handle,
                                       qs(names::kRequestInterface), qs(names::kCloseMethod));
    if (!m_bus.send(close)) {
      logLine(kLogComponent, "Cannot close the folder dialog " + pending.handle.toStdString(),
              LogLevel::Warning);
    }
    unwatch(pending.handle);
  }
}

QString PortalFolderChooser::requestPath(const QString& uniqueName, const QString& token) {
  QString sender = uniqueName;
  if (sender.startsWith(QLatin1Char(':'))) sender.remove(0, 1);
  sender.replace(QLatin1Char('.'), QLatin1Char('_'));
  return qs(names::kRequestPathPrefix) + sender + QLatin1Char('/') + token;
}

FolderChoice PortalFolderChooser::choiceFromUris(const QStringList& uris) {
  if (uris.isEmpty()) return failedChoice(QStringLiteral("The folder dialog returned no folder."));
  QUrl url(uris.first(), QUrl::StrictMode);
  // "file://localhost/x" is the same folder as "file:///x"; any other host
  // would turn into a network path.
  if (url.isValid() && url.host() == QLatin1String("localhost")) url.setHost(QString());
  const QString path =
      url.isValid() && url.isLocalFile() && url.host().isEmpty() ? url.toLocalFile() : QString();
  if (path.isEmpty() || !QDir::isAbsolutePath(path)) {
    return failedChoice(QStringLiteral("The chosen location is not a folder on this computer."));
  }
  return FolderChoice{FolderChoiceStatus::chosen, QDir::cleanPath(path), {}};
}

void PortalFolderChooser::chooseFolder(const FolderChooserOptions& options, Completion done) {
  if (!m_bus.isConnected()) {
    logLine(kLogComponent, "No session bus; no portal to choose a folder", LogLevel::Warning);
    finishLater(std::move(done), FolderChoice{FolderChoiceStatus::noPortal, {}, {}});
    return;
  }
  const std::uint64_t id = m_nextId++;
  // Unique on this connection; the portal rejects tokens that are not a
  // valid object path element, so letters, digits and '_' only.
  const QString token = QStringLiteral("kelvra_%1_%2")
                            .arg(id)
                            .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
  const QString predicted = requestPath(m_bus.baseService(), token);
  // Subscribe before calling: the portal may answer before its reply to
  // OpenFile reaches us.
  if (!watch(predicted)) {
    finishLater(std::move(done), FolderChoice{FolderChoiceStatus::noPortal, {}, {}});
    return;
  }
  m_pending.push_back(Pending{id, predicted, std::move(done)});

  QVariantMap portalOptions{
      {qs(names::kHandleTokenOption), token},
      {qs(names::kModalOption), true},
      {qs(names::kMultipleOption), false},
      {qs(names::kDirectoryOption), true},
  };
  if (!options.acceptLabel.isEmpty()) {
    portalOptions.insert(qs(names::kAcceptLabelOption), options.acceptLabel);
  }
  if (!options.currentFolder.isEmpty()) {
    QByteArray folder = QFile::encodeName(options.currentFolder);
    folder.append('\0');
    portalOptions.insert(qs(names::kCurrentFolderOption), folder);
  }
  auto call =
      QDBusMessage::createMethodCall(qs(names::kPortalService), qs(names::kPortalPath),
                                     qs(names::kFileChooserInterface), qs(names::kOpenFileMethod));
  call << QString() << options.title << portalOptions;

  auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, m_callTimeoutMs), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, id] {
    watcher->deleteLater();
    const auto it = std::find_if(m_pending.begin(), m_pending.end(),
                                 [id](const Pending& pending) { return pending.id == id; });
    if (it == m_pending.end()) return;  // the Response came first
    const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
    if (reply.isError()) {
      logLine(kLogComponent,
              "No portal answered (" + reply.error().name().toStdString() + ": " +
                  reply.error().message().toStdString() + ")",
              LogLevel::Warning);
      unwatch(it->handle);
      finish(id, FolderChoice{FolderChoiceStatus::noPortal, {}, {}});
      return;
    }
    const QString handle = reply.value().path();
    if (handle == it->handle) return;
    // Portals before handle_token existed pick their own path.
    logLine(kLogComponent, "The portal answers on " + handle.toStdString());
    unwatch(it->handle);
    it->handle = handle;
    if (!watch(handle)) {
      finish(id, failedChoice(QStringLiteral("Cannot follow the folder dialog.")));
    }
  });
}

bool PortalFolderChooser::watch(const QString& handle) {
  const bool connected = m_bus.connect(qs(names::kPortalService), handle,
                                       qs(names::kRequestInterface), qs(names::kResponseSignal),
                                       this, SLOT(onResponse(uint, QVariantMap, QDBusMessage)));
  if (!connected) {
    std::string message = "Cannot watch the portal request " + handle.toStdString();
    if (m_bus.lastError().isValid()) message += ": " + m_bus.lastError().message().toStdString();
    logLine(kLogComponent, message, LogLevel::Warning);
  }
  return connected;
}

void PortalFolderChooser::unwatch(const QString& handle) {
  m_bus.disconnect(qs(names::kPortalService), handle, qs(names::kRequestInterface),
                   qs(names::kResponseSignal), this,
                   SLOT(onResponse(uint, QVariantMap, QDBusMessage)));
}

void PortalFolderChooser::onResponse(uint response, const QVariantMap& results,
                                     const QDBusMessage& message) {
  const QString handle = message.path();
  const auto it =
      std::find_if(m_pending.begin(), m_pending.end(),
                   [&handle](const Pending& pending) { return pending.handle == handle; });
  if (it == m_pending.end()) return;
  unwatch(handle);
  const std::uint64_t id = it->id;
  switch (response) {
    case names::kResponseSuccess: {
      const FolderChoice choice =
          choiceFromUris(results.value(qs(names::kUrisResult)).toStringList());
      if (choice.status == FolderChoiceStatus::chosen) {
        logLine(kLogComponent, "Chosen through the portal: " + choice.path.toStdString());
      } else {
        logLine(kLogComponent, "The portal answered without a local folder", LogLevel::Warning);
      }
      finish(id, choice);
      return;
    }
    case names::kResponseCancelled:
      logLine(kLogComponent, "Cancelled");
      finish(id, FolderChoice{FolderChoiceStatus::cancelled, {}, {}});
      return;
    default:
      logLine(kLogComponent,
              "The portal ended the dialog (response " + std::to_string(response) + ")",
              LogLevel::Warning);
      finish(id, failedChoice(QStringLiteral("The folder dialog closed without a folder.")));
      return;
  }
}

void PortalFolderChooser::finish(std::uint64_t id, const FolderChoice& choice) {
  const auto it = std::find_if(m_pending.begin(), m_pending.end(),
                               [id](const Pending& pending) { return pending.id == id; });
  if (it == m_pending.end()) return;
  // Erase first: the callback may start another request or destroy this.
  Completion done = std::move(it->done);
  m_pending.erase(it);
  if (done) done(choice);
}

void PortalFolderChooser::finishLater(Completion done, FolderChoice choice) {
  QTimer::singleShot(0, this, [done = std::move(done), choice = std::move(choice)] {
    if (done) done(choice);
  });
}

std::unique_ptr<FolderChooser> createLinuxFolderChooser() {
  return std::make_unique<PortalFolderChooser>(QDBusConnection::sessionBus());
}

}  // namespace kelvra::platform
