#include "platform/front_window/linux/gnome_shell_front_window_source.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

#include "base/log.h"
#include "platform/front_window/window_identity.h"

namespace kelvra::platform {

namespace {

constexpr const char* kLogComponent = "FrontWindow";

QString latin(const char* text) { return QString::fromLatin1(text); }

}  // namespace

GnomeShellFrontWindowSource::GnomeShellFrontWindowSource(const AppRegistry& registry, QDBusConnection bus,
                                                         QObject* parent)
    : QObject(parent), m_registry(registry), m_bus(std::move(bus)) {
  if (!m_bus.isConnected()) return;
  // Service-qualified: QtDBus delivers only what the owner of org.gnome.Shell sends.
  m_subscribed = m_bus.connect(latin(gnome_shell::kService), latin(gnome_shell::kPath),
                               latin(gnome_shell::kInterface), QStringLiteral("FocusChanged"), this,
                               SLOT(onFocusChanged(QString, QString, QString, QString, int)));
  if (!m_subscribed) {
    logLine(kLogComponent, "Could not subscribe to the GNOME Shell extension's focus signal", LogLevel::Warning);
    return;
  }
  auto* watcher = new QDBusServiceWatcher(latin(gnome_shell::kService), m_bus,
                                          QDBusServiceWatcher::WatchForOwnerChange, this);
  connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
          [this](const QString&, const QString&, const QString& newOwner) { onShellOwnerChanged(newOwner); });
  refresh();
}

GnomeShellFrontWindowSource::~GnomeShellFrontWindowSource() = default;

void GnomeShellFrontWindowSource::refresh() {
  if (!m_subscribed) return;
  auto call = QDBusMessage::createMethodCall(latin(gnome_shell::kService), latin(gnome_shell::kPath),
                                             latin(gnome_shell::kInterface), QStringLiteral("GetFocusedWindow"));
  auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
  const auto generation = ++m_refreshGeneration;
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, generation](QDBusPendingCallWatcher* call) {
    call->deleteLater();
    if (generation != m_refreshGeneration) return;  // a later refresh or signal knows better
    applyReply(call->reply(), generation == 1);
  });
}

void GnomeShellFrontWindowSource::refreshNow(int timeoutMs) {
  if (!m_subscribed) return;
  auto call = QDBusMessage::createMethodCall(latin(gnome_shell::kService), latin(gnome_shell::kPath),
                                             latin(gnome_shell::kInterface), QStringLiteral("GetFocusedWindow"));
  const auto generation = ++m_refreshGeneration;
  applyReply(m_bus.call(call, QDBus::Block, timeoutMs), generation == 1);
}

void GnomeShellFrontWindowSource::applyReply(const QDBusMessage& reply, bool first) {
  if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QStringLiteral("ssssi")) {
    if (m_extensionActive || first) {
      logLine(kLogComponent,
              "The GNOME Shell extension " + std::string(gnome_shell::kExtensionUuid) +
                  " does not answer; application usage is not recorded until it is enabled (" +
                  reply.errorName().toStdString() + ")",
              LogLevel::Warning);
    }
    setExtensionActive(false);
    return;
  }
  const auto arguments = reply.arguments();
  setExtensionActive(true);
  apply(arguments[0].toString(), arguments[1].toString(), arguments[2].toString(), arguments[3].toString(),
        arguments[4].toInt());
}

void GnomeShellFrontWindowSource::onShellOwnerChanged(const QString& newOwner) {
  setExtensionActive(false);
  if (m_front.application || !m_front.title.empty()) {
    m_front = {};
    if (m_listener) m_listener(std::nullopt);
  }
  if (!newOwner.isEmpty()) refresh();
}

void GnomeShellFrontWindowSource::onFocusChanged(const QString& appId, const QString& wmClass,
                                                 const QString& wmClassInstance, const QString& title, int pid) {
  ++m_refreshGeneration;  // a reply still on its way is older than this
  setExtensionActive(true);
  apply(appId, wmClass, wmClassInstance, title, pid);
}

void GnomeShellFrontWindowSource::apply(const QString& appId, const QString& wmClass,
                                        const QString& wmClassInstance, const QString& title, int pid) {
  FrontWindowDetails details;
  if (pid > 0) details.processId = pid;
  WindowIdentity identity;
  // The shell names windows it cannot match to an entry "window:<n>".
  if (!appId.startsWith(QStringLiteral("window:"))) identity.kdeDesktopFile = appId.toStdString();
  identity.wmClassClass = wmClass.toStdString();
  identity.wmClassInstance = wmClassInstance.toStdString();
  if (pid > 0) identity.processExecutable = processExecutableName(static_cast<std::uint32_t>(pid));
  details.application = resolveApplicationId(identity, m_registry);
  details.title = title.toStdString();
  const bool changed = details.application != m_front.application || details.processId != m_front.processId;
  m_front = std::move(details);
  if (changed && m_listener) m_listener(m_front.application);
}

void GnomeShellFrontWindowSource::setExtensionActive(bool active) {
  if (m_extensionActive == active) return;
  m_extensionActive = active;
  if (active) logLine(kLogComponent, "Front window from the GNOME Shell extension");
  Q_EMIT extensionActiveChanged(active);
}

}  // namespace kelvra::platform
