#include "platform/front_window/linux/kwin_front_window_source.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QFile>

#include "base/atomic_file.h"
#include "base/log.h"
#include "base/paths.h"
#include "platform/front_window/window_identity.h"

namespace kelvra::platform {

namespace {

constexpr const char* kLogComponent = "FrontWindow";
constexpr int kUnloadTimeoutMs = 1000;

QString latin(const char* text) { return QString::fromLatin1(text); }

QDBusMessage scriptingCall(const char* method) {
  return QDBusMessage::createMethodCall(latin(kwin::kService), latin(kwin::kScriptingPath),
                                        latin(kwin::kScriptingInterface), latin(method));
}

}  // namespace

std::optional<std::int32_t> parseKWinPid(const QString& text) {
  bool ok = false;
  const double value = text.toDouble(&ok);
  if (!ok || value < 1 || value > 2147483647.0 || value != static_cast<double>(static_cast<std::int64_t>(value))) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

WindowIdentity kwinWindowIdentity(const KWinWindowReport& report) {
  WindowIdentity identity;
  identity.kdeDesktopFile = report.desktopFileName.toStdString();
  identity.wmClassInstance = report.resourceName.toStdString();
  identity.wmClassClass = report.resourceClass.toStdString();
  identity.processIdentifier = parseKWinPid(report.pid);
  if (identity.processIdentifier) {
    identity.processExecutable = processExecutableName(static_cast<std::uint32_t>(*identity.processIdentifier));
  }
  return identity;
}

KWinFrontWindowSource::KWinFrontWindowSource(const AppRegistry& registry, QDBusConnection bus,
                                             std::filesystem::path scriptFolder, QObject* parent)
    : QObject(parent), m_registry(registry), m_bus(std::move(bus)), m_scriptFolder(std::move(scriptFolder)) {
  if (!m_bus.isConnected()) return;
  m_registered = m_bus.registerObject(latin(kwin::kReceiverPath), latin(kwin::kReceiverInterface), this,
                                      QDBusConnection::ExportScriptableSlots);
  if (!m_registered) {
    logLine(kLogComponent, "Could not put the KWin script's receiver on the session bus", LogLevel::Warning);
    return;
  }
  m_watcher = new QDBusServiceWatcher(latin(kwin::kService), m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
  connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
          [this](const QString&, const QString&, const QString& newOwner) { onKWinOwnerChanged(newOwner); });
  // The bus daemon answers this one; KWin itself is only called asynchronously.
  const auto owner = m_bus.interface()->serviceOwner(latin(kwin::kService));
  onKWinOwnerChanged(owner.isValid() ? owner.value() : QString());
}

KWinFrontWindowSource::~KWinFrontWindowSource() {
  if (m_registered) m_bus.unregisterObject(latin(kwin::kReceiverPath));
  unloadScriptNow();
}

void KWinFrontWindowSource::onKWinOwnerChanged(const QString& newOwner) {
  m_kwinOwner = newOwner;
  m_scriptLoaded = false;
  m_scriptRefused = false;
  if (m_kwinOwner.isEmpty()) {
    // Without KWin nothing is known about the front window.
    if (m_front.application || !m_front.title.empty()) {
      m_front = {};
      if (m_listener) m_listener(std::nullopt);
    }
    return;
  }
  loadScript();
}

bool KWinFrontWindowSource::writeScript() {
  QFile resource(QStringLiteral(":/kelvra/platform/kwin/front_window_reporter.js"));
  if (!resource.open(QIODevice::ReadOnly)) return false;
  QString script = QString::fromUtf8(resource.readAll());
  // A unique name is ":" and dot-separated digits; never anything a script could misread.
  const QString ownName = m_bus.baseService();
  for (const QChar c : ownName) {
    if (!(c.isDigit() || c == u':' || c == u'.')) return false;
  }
  script.replace(QStringLiteral("@RECEIVER_BUS_NAME@"), ownName);
  try {
    ensurePrivateDirectory(m_scriptFolder);
    m_scriptFile = m_scriptFolder / "kwin-front-window.js";
    writeFileAtomically(m_scriptFile, script.toStdString(), 0600);
  } catch (const std::exception& error) {
    logLine(kLogComponent, std::string("Could not write the KWin script: ") + error.what(), LogLevel::Warning);
    return false;
  }
  return true;
}

void KWinFrontWindowSource::loadScript() {
  if (!writeScript()) {
    m_scriptRefused = true;
    Q_EMIT scriptLoadFinished(false);
    return;
  }
  // A script of an earlier run (ended by a crash) may still be loaded under
  // our name; unload it, then load ours and start it. The calls are queued
  // on the connection in this order.
  auto unload = scriptingCall("unloadScript");
  unload << latin(kwin::kPluginName);
  m_bus.asyncCall(unload);
  auto load = scriptingCall("loadScript");
  load << QString::fromStdString(m_scriptFile.string()) << latin(kwin::kPluginName);
  auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(load), this);
  const QString owner = m_kwinOwner;
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, owner](QDBusPendingCallWatcher* call) {
    call->deleteLater();
    QDBusPendingReply<int> reply = *call;
    if (owner != m_kwinOwner) return;  // KWin went away meanwhile
    if (reply.isError() || reply.value() < 0) {
      logLine(kLogComponent,
              "KWin did not load the front-window script: " +
                  (reply.isError() ? reply.error().message().toStdString() : std::string("it refused the file")),
              LogLevel::Warning);
      m_scriptRefused = true;
      Q_EMIT scriptLoadFinished(false);
      return;
    }
    m_bus.asyncCall(scriptingCall("start"));
    m_scriptLoaded = true;
    logLine(kLogComponent, "Front window from KWin's script (" + m_kwinOwner.toStdString() + ")");
    Q_EMIT scriptLoadFinished(true);
  });
}

void KWinFrontWindowSource::unloadScriptNow() {
  if (!m_kwinOwner.isEmpty() && m_bus.isConnected()) {
    auto unload = scriptingCall("unloadScript");
    unload << latin(kwin::kPluginName);
    // At quit: wait briefly so the script does not outlive us in KWin.
    m_bus.call(unload, QDBus::Block, kUnloadTimeoutMs);
  }
  if (!m_scriptFile.empty()) {
    std::error_code ignored;
    std::filesystem::remove(m_scriptFile, ignored);
  }
}

void KWinFrontWindowSource::WindowActivated(const QString& resourceClass, const QString& resourceName,
                                            const QString& desktopFileName, const QString& caption,
                                            const QString& pid) {
  const QString sender = calledFromDBus() ? message().service() : QString();
  if (sender.isEmpty() || sender != m_kwinOwner) {
    logLine(kLogComponent, "Refused a window report from " + sender.toStdString() + ", which is not KWin",
            LogLevel::Warning);
    sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Only KWin may report windows"));
    return;
  }
  m_front = detailsOf({resourceClass, resourceName, desktopFileName, caption, pid});
  if (m_listener) m_listener(m_front.application);
}

FrontWindowDetails KWinFrontWindowSource::detailsOf(const KWinWindowReport& report) const {
  FrontWindowDetails details;
  const auto identity = kwinWindowIdentity(report);
  details.processId = identity.processIdentifier;
  details.application = resolveApplicationId(identity, m_registry);
  details.windowClassNames = classOnlyNames(identity, details.application, m_registry);
  details.title = report.caption.toStdString();
  return details;
}

}  // namespace kelvra::platform
