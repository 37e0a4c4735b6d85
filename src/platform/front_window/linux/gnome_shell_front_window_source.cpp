#include "platform/front_window/linux/gnome_shell_front_window_source.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <optional>

#include "base/log.h"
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
  // The shell's word first: an extension it calls off is not asked, and
  // one that does not answer is known to be enabled or not when logged.
  const auto info = ++m_infoGeneration;
  ++m_focusGeneration;
  auto* infoWatcher = new QDBusPendingCallWatcher(m_bus.asyncCall(infoCall()), this);
  connect(infoWatcher, &QDBusPendingCallWatcher::finished, this,
          [this, info](QDBusPendingCallWatcher* call) {
            call->deleteLater();
            if (info != m_infoGeneration) return;  // a later answer or signal knows better
            applyInfoReply(call->reply());
            if (m_shellState != ShellState::notEnabled) refreshFocus();
          });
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
  ++m_infoGeneration;
  applyInfoReply(m_bus.call(infoCall(), QDBus::Block, timeoutMs));
  ++m_focusGeneration;
  if (m_shellState != ShellState::notEnabled)
    applyFocusReply(m_bus.call(focusCall(), QDBus::Block, timeoutMs));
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
  if (uuid != latin(gnome_shell::kExtensionUuid)) return;
  ++m_infoGeneration;  // an answer still on its way is older than this
  applyShellState(info);
  // Its enable() spoke before the shell called it enabled; ask again.
  if (m_shellState == ShellState::enabled && !m_answered) refreshFocus();
}

void GnomeShellFrontWindowSource::applyShellState(const QVariantMap& info) {
  const auto number = stateNumber(info);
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
  ++m_infoGeneration;
  ++m_focusGeneration;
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
  // it off; the shell's "enabled" is followed by a question of our own.
  if (m_shellState == ShellState::notEnabled) return;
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
