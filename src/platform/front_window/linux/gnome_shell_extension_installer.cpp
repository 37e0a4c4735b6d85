#include "platform/front_window/linux/gnome_shell_extension_installer.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>

#include "base/atomic_file.h"
#include "base/log.h"
#include "base/paths.h"
#include "platform/front_window/linux/gnome_shell_front_window_source.h"

namespace kelvra::platform {

namespace {

constexpr const char* kLogComponent = "FrontWindow";
const QString kExtensionsInterface = QString::fromLatin1(gnome_shell::kExtensionsInterface);

QDBusMessage shellCall(const QString& interface, const QString& method) {
  return QDBusMessage::createMethodCall(QString::fromLatin1(gnome_shell::kService),
                                        QString::fromLatin1(gnome_shell::kShellPath), interface,
                                        method);
}

QDBusMessage shellVersionCall() {
  auto call = shellCall(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  call << QStringLiteral("org.gnome.Shell") << QStringLiteral("ShellVersion");
  return call;
}

// "51.0", "50.beta" → 51, 50; 0 when unreadable.
int majorVersion(const QString& shellVersion) {
  return shellVersion.section(u'.', 0, 0).toInt();
}

QString styleFor(int shellMajorVersion) {
  return shellMajorVersion >= 45 ? QStringLiteral("esm") : QStringLiteral("legacy");
}

// The shell's ExtensionState numbers.
ShellExtensionState fromShellState(double state) {
  switch (static_cast<int>(state)) {
    case gnome_shell::kStateEnabled:
      return ShellExtensionState::enabled;
    case 3: return ShellExtensionState::failed;
    case gnome_shell::kStateOutOfDate:
      return ShellExtensionState::outdated;
    case gnome_shell::kStateUninstalled:
      return ShellExtensionState::notInstalled;
    default:
      return ShellExtensionState::disabled;  // disabled, initialised, downloading, (de)activating
  }
}

}  // namespace

GnomeShellExtensionInstaller::GnomeShellExtensionInstaller(QDBusConnection bus, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)) {}

std::filesystem::path GnomeShellExtensionInstaller::installFolder() {
  return xdgDataHome() / "gnome-shell" / "extensions" / gnome_shell::kExtensionUuid;
}

bool GnomeShellExtensionInstaller::isInstalled() {
  std::error_code error;
  return std::filesystem::is_regular_file(installFolder() / "metadata.json", error);
}

bool GnomeShellExtensionInstaller::builtInSupports(int shellMajorVersion) {
  QFile metadata(QStringLiteral(":/kelvra/platform/gnome_shell_extension/") +
                 styleFor(shellMajorVersion) + QStringLiteral("/metadata.json"));
  if (!metadata.open(QIODevice::ReadOnly)) return false;
  const auto versions =
      QJsonDocument::fromJson(metadata.readAll()).object().value(QStringLiteral("shell-version"));
  for (const auto& version : versions.toArray()) {
    if (majorVersion(version.toString()) == shellMajorVersion) return true;
  }
  return false;
}

std::string GnomeShellExtensionInstaller::writeFiles(int shellMajorVersion) {
  const QString style = styleFor(shellMajorVersion);
  try {
    const auto folder = installFolder();
    std::filesystem::create_directories(folder);
    // Code the shell reads, not data: readable as any installed extension.
    ::chmod(folder.c_str(), 0755);
    for (const char* name : {"metadata.json", "extension.js"}) {
      QFile resource(QStringLiteral(":/kelvra/platform/gnome_shell_extension/") + style + u'/' +
                     QString::fromLatin1(name));
      if (!resource.open(QIODevice::ReadOnly)) return std::string("the built-in extension lacks ") + name;
      writeFileAtomically(folder / name, resource.readAll().toStdString(), 0644);
    }
  } catch (const std::exception& error) {
    return error.what();
  }
  return {};
}

void GnomeShellExtensionInstaller::install(std::function<void(std::string)> done) {
  auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(shellVersionCall()), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, done](QDBusPendingCallWatcher* call) {
    call->deleteLater();
    QDBusPendingReply<QDBusVariant> reply = *call;
    // Without a shell to ask, the style of Debian 12's shell (43).
    const int major = reply.isError() ? 43 : majorVersion(reply.value().variant().toString());
    if (auto error = writeFiles(major); !error.empty()) {
      logLine(kLogComponent, "Could not install the GNOME Shell extension: " + error, LogLevel::Warning);
      done(error);
      return;
    }
    logLine(kLogComponent, "Installed the GNOME Shell extension in " + installFolder().string());
    auto enable = shellCall(kExtensionsInterface, QStringLiteral("EnableExtension"));
    enable << QString::fromLatin1(gnome_shell::kExtensionUuid);
    auto* enabling = new QDBusPendingCallWatcher(m_bus.asyncCall(enable), this);
    connect(enabling, &QDBusPendingCallWatcher::finished, this, [done](QDBusPendingCallWatcher* call) {
      call->deleteLater();
      done({});
    });
  });
}

void GnomeShellExtensionInstaller::queryState(std::function<void(ShellExtensionState)> done) {
  auto info = shellCall(kExtensionsInterface, QStringLiteral("GetExtensionInfo"));
  info << QString::fromLatin1(gnome_shell::kExtensionUuid);
  auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(info), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, done](QDBusPendingCallWatcher* call) {
            call->deleteLater();
            const bool installed = isInstalled();
            QDBusPendingReply<QVariantMap> reply = *call;
            if (reply.isError()) {
              done(reply.error().type() == QDBusError::ServiceUnknown ||
                           reply.error().type() == QDBusError::NoReply ||
                           reply.error().type() == QDBusError::Disconnected
                       ? ShellExtensionState::shellNotRunning
                       : (installed ? ShellExtensionState::needsLogin
                                    : ShellExtensionState::notInstalled));
              return;
            }
            const auto state = reply.value().value(QStringLiteral("state"));
            if (!state.isValid()) {
              done(installed ? ShellExtensionState::needsLogin : ShellExtensionState::notInstalled);
              return;
            }
            const auto extension = fromShellState(state.toDouble());
            if (extension != ShellExtensionState::outdated) {
              done(extension);
              return;
            }
            // Installing again helps only when our files for this shell list it;
            // else every install would leave it out of date again.
            auto* version = new QDBusPendingCallWatcher(m_bus.asyncCall(shellVersionCall()), this);
            connect(version, &QDBusPendingCallWatcher::finished, this,
                    [done](QDBusPendingCallWatcher* call) {
                      call->deleteLater();
                      QDBusPendingReply<QDBusVariant> reply = *call;
                      const int major =
                          reply.isError() ? 0 : majorVersion(reply.value().variant().toString());
                      done(major > 0 && !builtInSupports(major) ? ShellExtensionState::shellTooNew
                                                                : ShellExtensionState::outdated);
                    });
          });
}

std::unique_ptr<ShellExtensionInstalling> createGnomeShellExtensionInstaller() {
  return std::make_unique<GnomeShellExtensionInstaller>(QDBusConnection::sessionBus());
}

}  // namespace kelvra::platform
