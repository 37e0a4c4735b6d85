#include "platform/front_window/linux/gnome_shell_front_window_source.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <optional>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <random>

#include "base/atomic_file.h"
#include "base/log.h"
#include "base/paths.h"
#include "platform/front_window/window_identity.h"

namespace kelvra::platform {

namespace {

constexpr const char* kLogComponent = "FrontWindow";

QString latin(const char* text) { return QString::fromLatin1(text); }

QDBusMessage focusCall() {
  return QDBusMessage::createMethodCall(latin(gnome_shell::kService), latin(gnome_shell::kPath),
                                        latin(gnome_shell::kInterface),
                                        QStringLiteral("GetFocusedWindow"));
}

QDBusMessage registerCall(const QString& token) {
  auto call = QDBusMessage::createMethodCall(latin(gnome_shell::kService), latin(gnome_shell::kPath),
                                             latin(gnome_shell::kInterface), QStringLiteral("Register"));
  call << token;
  return call;
}

QDBusMessage shellProcessCall() {
  auto call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"));
  call << latin(gnome_shell::kService);
  return call;
}

// The peer of the compositor's Wayland socket, as the kernel recorded it.
std::optional<qint64> waylandCompositorProcess() {
  const char* display = std::getenv("WAYLAND_DISPLAY");
  std::string socketPath = display && *display ? display : "wayland-0";
  if (socketPath.front() != '/') {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || runtime[0] != '/') return std::nullopt;
    socketPath = std::string(runtime) + "/" + socketPath;
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (socketPath.size() >= sizeof address.sun_path) return std::nullopt;
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  std::optional<qint64> pid;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 && credentials.pid > 0)
      pid = credentials.pid;
  }
  ::close(fd);
  return pid;
}

// A fresh token in the user's runtime folder (0700, the file 0600): only
// processes that can read this user's private files learn it. Empty when
// there is no runtime folder or it cannot be written.
QString writeClientToken() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || runtime[0] != '/') return {};
  std::random_device random;
  QString token;
  for (int i = 0; i < 4; ++i) token += QString::number(random(), 16).rightJustified(8, u'0');
  try {
    const auto path = std::filesystem::path(runtime) / gnome_shell::kTokenFile;
    ensurePrivateDirectory(path.parent_path());
    writeFileAtomically(path, token.toStdString() + "\n", 0600);
  } catch (const std::exception& error) {
    logLine(kLogComponent, std::string("Could not hand the GNOME Shell extension a token: ") + error.what(),
            LogLevel::Warning);
    return {};
  }
  return token;
}

QDBusMessage infoCall() {
  auto call = QDBusMessage::createMethodCall(
      latin(gnome_shell::kService), latin(gnome_shell::kShellPath),
      latin(gnome_shell::kExtensionsInterface), QStringLiteral("GetExtensionInfo"));
  call << latin(gnome_shell::kExtensionUuid);
  return call;
}

// The "state" of a GetExtensionInfo answer or an ExtensionStateChanged
// signal; none when the shell does not know the extension (an empty answer).
std::optional<int> stateNumber(const QVariantMap& info) {
  const auto state = info.value(QStringLiteral("state"));
  if (!state.isValid()) return std::nullopt;
  bool ok = false;
  const double number = state.toDouble(&ok);
  if (!ok) return std::nullopt;
  return static_cast<int>(number);
}

std::string describeState(std::optional<int> state) {
  if (!state || *state == gnome_shell::kStateUninstalled) return "not installed";
  switch (*state) {
    case gnome_shell::kStateEnabled:
      return "enabled";
    case 2:
      return "switched off";
    case 3:
      return "failed";
    case gnome_shell::kStateOutOfDate:
      return "not made for this GNOME version";
    case 7:
      return "being switched off";
    case 8:
      return "being switched on";
    default:
      return "not running (state " + std::to_string(*state) + ")";
  }
}

const std::string kUuid = gnome_shell::kExtensionUuid;

}  // namespace

GnomeShellFrontWindowSource::GnomeShellFrontWindowSource(const AppRegistry& registry, QDBusConnection bus,
                                                         QObject* parent, CompositorProcess compositorProcess)
    : QObject(parent),
      m_registry(registry),
      m_bus(std::move(bus)),
      m_compositorProcess(compositorProcess ? std::move(compositorProcess) : CompositorProcess(waylandCompositorProcess)) {
  m_registerRetry.setSingleShot(true);
  m_registerRetry.setInterval(kRegisterRetryMs);
  connect(&m_registerRetry, &QTimer::timeout, this, [this] {
    if (m_trust == Trust::trusted && m_shellState != ShellState::notEnabled) registerThenRefreshFocus();
  });
  if (!m_bus.isConnected()) return;
  m_token = writeClientToken();
  // Service-qualified: QtDBus delivers only what the owner of org.gnome.Shell sends.
  m_subscribed = m_bus.connect(latin(gnome_shell::kService), latin(gnome_shell::kPath),
                               latin(gnome_shell::kInterface), QStringLiteral("FocusChanged"), this,
                               SLOT(onFocusChanged(QString, QString, QString, QString, int)));
  if (!m_subscribed) {
    logLine(kLogComponent, "Could not subscribe to the GNOME Shell extension's focus signal", LogLevel::Warning);
    return;
  }
  if (!m_bus.connect(latin(gnome_shell::kService), latin(gnome_shell::kShellPath),
                     latin(gnome_shell::kExtensionsInterface),
                     QStringLiteral("ExtensionStateChanged"), this,
                     SLOT(onExtensionStateChanged(QString, QVariantMap)))) {
    logLine(kLogComponent,
            "Could not subscribe to GNOME Shell's extension state; an extension switched off is "
            "noticed only "
            "by its last report",
            LogLevel::Warning);
  }
  auto* watcher = new QDBusServiceWatcher(latin(gnome_shell::kService), m_bus,
                                          QDBusServiceWatcher::WatchForOwnerChange, this);
  connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
          [this](const QString&, const QString&, const QString& newOwner) { onShellOwnerChanged(newOwner); });
  refresh();
}

GnomeShellFrontWindowSource::~GnomeShellFrontWindowSource() = default;

template <typename Change>
void GnomeShellFrontWindowSource::update(Change change) {
  const bool wasActive = extensionActive();
  const auto before = front();
  change();
  const bool active = extensionActive();
  const auto after = front();
  if (active != wasActive) {
    if (active) {
      m_noAnswerLogged = false;
      logLine(kLogComponent, "Front window from the GNOME Shell extension " + kUuid);
    }
    if (m_reportingListener) m_reportingListener();
  }
  if ((after.application != before.application || after.processId != before.processId) &&
      m_listener) {
    m_listener(after.application);
  }
}

void GnomeShellFrontWindowSource::refresh() {
  if (!m_subscribed) return;
  // Who owns the shell's name first: only the compositor is believed. Then
  // the shell's word: an extension it calls off is not asked, and one that
  // does not answer is known to be enabled or not when logged.
  const auto trust = ++m_trustGeneration;
  const auto info = ++m_infoGeneration;
  ++m_focusGeneration;
  auto* pidWatcher = new QDBusPendingCallWatcher(m_bus.asyncCall(shellProcessCall()), this);
  connect(pidWatcher, &QDBusPendingCallWatcher::finished, this, [this, trust, info](QDBusPendingCallWatcher* call) {
    call->deleteLater();
    if (trust != m_trustGeneration) return;
    applyTrust(call->reply());
    if (m_trust != Trust::trusted || info != m_infoGeneration) return;
    auto* infoWatcher = new QDBusPendingCallWatcher(m_bus.asyncCall(infoCall()), this);
    connect(infoWatcher, &QDBusPendingCallWatcher::finished, this,
            [this, info](QDBusPendingCallWatcher* call) {
              call->deleteLater();
              if (info != m_infoGeneration) return;  // a later answer or signal knows better
              applyInfoReply(call->reply());
              if (m_shellState != ShellState::notEnabled) registerThenRefreshFocus();
            });
  });
}

void GnomeShellFrontWindowSource::applyTrust(const QDBusMessage& pidReply) {
  std::optional<qint64> owner;
  if (pidReply.type() == QDBusMessage::ReplyMessage && !pidReply.arguments().isEmpty())
    owner = pidReply.arguments().first().toLongLong();
  if (!owner) {
    // No shell on the bus: nothing to believe or refuse yet.
    m_trust = Trust::unknown;
    return;
  }
  const auto compositor = m_compositorProcess();
  if (compositor && *owner == *compositor) {
    m_trust = Trust::trusted;
    m_refusalLogged = false;
    return;
  }
  m_trust = Trust::refused;
  update([&] {
    m_answered = false;
    m_front = {};
  });
  if (!m_refusalLogged) {
    m_refusalLogged = true;
    logLine(kLogComponent,
            "org.gnome.Shell on the session bus is process " + std::to_string(*owner) +
                (compositor ? ", not the compositor (process " + std::to_string(*compositor) + ")"
                            : ", and the compositor's process cannot be told") +
                "; its window reports are not believed",
            LogLevel::Warning);
  }
}

void GnomeShellFrontWindowSource::registerThenRefreshFocus() {
  const auto generation = ++m_focusGeneration;
  auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(registerCall(m_token)), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, generation](QDBusPendingCallWatcher* call) {
    call->deleteLater();
    if (generation != m_focusGeneration) return;
    if (applyRegisterReply(call->reply())) refreshFocus();
  });
}

bool GnomeShellFrontWindowSource::applyRegisterReply(const QDBusMessage& reply) {
  if (reply.type() == QDBusMessage::ReplyMessage) {
    m_unregisteredLogged = false;
    m_registerRetry.stop();
    if (m_notServed) {
      m_notServed = false;
      logLine(kLogComponent, "Registered with the GNOME Shell extension " + kUuid +
                                 " again; the window in front is recorded again");
    }
    return true;
  }
  // An extension of an earlier version (still loaded until the next login)
  // answers anyone and knows no registration.
  if (reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod")) {
    if (!m_unregisteredLogged) {
      m_unregisteredLogged = true;
      logLine(kLogComponent,
              "The GNOME Shell extension " + kUuid +
                  " is of an earlier version, which tells any program on the session bus which window is in "
                  "front; install it again (Settings, Window Tracking) and log in again",
              LogLevel::Warning);
    }
    return true;
  }
  if (reply.errorName() == latin(gnome_shell::kAlreadyRegisteredError)) {
    loseRegistration("another program on the session bus is registered with it");
    return false;
  }
  if (reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.AccessDenied")) {
    if (!m_unregisteredLogged) {
      m_unregisteredLogged = true;
      logLine(kLogComponent,
              "The GNOME Shell extension " + kUuid + " refused this Kelvra's token (" +
                  reply.errorMessage().toStdString() + "); application usage is not recorded",
              LogLevel::Warning);
    }
    update([&] {
      m_answered = false;
      m_front = {};
    });
    return false;
  }
  // Any other failure shows in the focus question that follows.
  return true;
}

void GnomeShellFrontWindowSource::loseRegistration(const std::string& why) {
  // Whatever it said last may no longer hold, and it tells this source no
  // more: better nothing in front than the wrong window.
  update([&] {
    m_answered = false;
    m_front = {};
  });
  if (!m_notServed) {
    m_notServed = true;
    logLine(kLogComponent,
            "The GNOME Shell extension " + kUuid + " does not serve this Kelvra (" + why +
                "); no application is recorded as in front until it does, registering again every " +
                std::to_string(kRegisterRetryMs / 1000) + " s",
            LogLevel::Warning);
  }
  m_registerRetry.start();
}

void GnomeShellFrontWindowSource::refreshFocus() {
  const auto generation = ++m_focusGeneration;
  auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(focusCall()), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, generation](QDBusPendingCallWatcher* call) {
    call->deleteLater();
    if (generation == m_focusGeneration) applyFocusReply(call->reply());
  });
}

void GnomeShellFrontWindowSource::refreshNow(int timeoutMs) {
  if (!m_subscribed) return;
  ++m_trustGeneration;
  applyTrust(m_bus.call(shellProcessCall(), QDBus::Block, timeoutMs));
  if (m_trust != Trust::trusted) return;
  ++m_infoGeneration;
  applyInfoReply(m_bus.call(infoCall(), QDBus::Block, timeoutMs));
  ++m_focusGeneration;
  if (m_shellState != ShellState::notEnabled &&
      applyRegisterReply(m_bus.call(registerCall(m_token), QDBus::Block, timeoutMs))) {
    applyFocusReply(m_bus.call(focusCall(), QDBus::Block, timeoutMs));
  }
}

void GnomeShellFrontWindowSource::applyInfoReply(const QDBusMessage& reply) {
  if (reply.type() != QDBusMessage::ReplyMessage) {
    // No Extensions interface (or no shell): the extension's answers decide.
    return;
  }
  const auto arguments = reply.arguments();
  if (arguments.isEmpty()) return;
  applyShellState(qdbus_cast<QVariantMap>(arguments.first()));
}

void GnomeShellFrontWindowSource::onExtensionStateChanged(const QString& uuid,
                                                          const QVariantMap& info) {
  if (uuid != latin(gnome_shell::kExtensionUuid) || m_trust != Trust::trusted) return;
  ++m_infoGeneration;  // an answer still on its way is older than this
  applyShellState(info);
  // Switched on again (the unlock): it serves whoever registers anew.
  if (m_shellState == ShellState::enabled && !m_answered) registerThenRefreshFocus();
}

void GnomeShellFrontWindowSource::applyShellState(const QVariantMap& info) {
  const auto number = stateNumber(info);
  bool versionKnown = false;
  const int version = info.value(QStringLiteral("version")).toInt(&versionKnown);
  if (versionKnown && version < gnome_shell::kKeepsItsClientSinceVersion && !m_oldVersionLogged) {
    m_oldVersionLogged = true;
    logLine(kLogComponent,
            "The GNOME Shell extension " + kUuid + " installed is version " + std::to_string(version) +
                ", which another program that reads this Kelvra's token can take over unnoticed; install it "
                "again (Settings, Window Tracking) and log in again",
            LogLevel::Warning);
  }
  const auto state =
      number == gnome_shell::kStateEnabled ? ShellState::enabled : ShellState::notEnabled;
  if (state == m_shellState) return;
  update([&] {
    m_shellState = state;
    if (state == ShellState::notEnabled) {
      // Off: whatever it said last no longer holds, and a reply to an
      // earlier question must not bring it back.
      m_answered = false;
      m_front = {};
      ++m_focusGeneration;
    }
  });
  if (state == ShellState::notEnabled) {
    logLine(kLogComponent, "GNOME Shell: the extension " + kUuid + " is " + describeState(number) +
                               "; no application is recorded as in front until it is enabled");
  }
}

void GnomeShellFrontWindowSource::applyFocusReply(const QDBusMessage& reply) {
  if (reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.AccessDenied")) {
    loseRegistration("it no longer counts this Kelvra as registered");
    return;
  }
  if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QStringLiteral("ssssi")) {
    const bool shellSaysEnabled = m_shellState != ShellState::notEnabled;
    if (shellSaysEnabled && !m_noAnswerLogged) {
      m_noAnswerLogged = true;
      logLine(kLogComponent,
              "The GNOME Shell extension " + kUuid +
                  (m_shellState == ShellState::enabled ? " is enabled but" : "") +
                  " does not answer; application usage is not recorded until it does (" +
                  reply.errorName().toStdString() + ")",
              LogLevel::Warning);
    }
    update([&] {
      m_answered = false;
      m_front = {};
    });
    return;
  }
  const auto arguments = reply.arguments();
  apply(arguments[0].toString(), arguments[1].toString(), arguments[2].toString(), arguments[3].toString(),
        arguments[4].toInt());
}

void GnomeShellFrontWindowSource::onShellOwnerChanged(const QString& newOwner) {
  ++m_trustGeneration;
  ++m_infoGeneration;
  ++m_focusGeneration;
  m_trust = Trust::unknown;
  update([&] {
    m_answered = false;
    m_front = {};
    m_shellState = ShellState::unknown;
  });
  m_noAnswerLogged = false;
  if (!newOwner.isEmpty()) refresh();
}

void GnomeShellFrontWindowSource::onFocusChanged(const QString& appId, const QString& wmClass,
                                                 const QString& wmClassInstance, const QString& title, int pid) {
  // The extension's enable() and disable() speak while the shell still calls
  // it off; the shell's "enabled" is followed by a question of our own. A
  // name owner that is not the compositor is never believed.
  if (m_shellState == ShellState::notEnabled || m_trust != Trust::trusted) return;
  ++m_focusGeneration;  // a reply still on its way is older than this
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
  details.windowClassNames = classOnlyNames(identity, details.application, m_registry);
  details.title = title.toStdString();
  update([&] {
    m_answered = true;
    m_front = std::move(details);
  });
}

}  // namespace kelvra::platform
