#include "platform/testing/fake_gnome_shell.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QFile>

namespace kelvra::platform::testing {

namespace shell_fake {

const QString kService = QStringLiteral("org.gnome.Shell");
const QString kShellPath = QStringLiteral("/org/gnome/Shell");
const QString kExtensionsInterface = QStringLiteral("org.gnome.Shell.Extensions");
const QString kExtensionPath = QStringLiteral("/io/kelvra/FrontWindow/GnomeShell");
const QString kExtensionInterface = QStringLiteral("io.kelvra.FrontWindow.GnomeShell1");
const QString kUuid = QStringLiteral("front-window@kelvra.io");

constexpr int kEnabled = 1, kDisabled = 2, kDeactivating = 7, kActivating = 8;

struct ShellState {
  QString version;
  std::optional<int> extensionState;
  ShellFocus focus;
};

QVariantMap info(const ShellState& state) {
  if (!state.extensionState) return {};
  return {{QStringLiteral("uuid"), kUuid},
          {QStringLiteral("version"), 4.0},
          {QStringLiteral("state"), static_cast<double>(*state.extensionState)},
          {QStringLiteral("enabled"), *state.extensionState == kEnabled}};
}

class ShellAdaptor final : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.gnome.Shell")
  Q_PROPERTY(QString ShellVersion READ shellVersion)
 public:
  ShellAdaptor(QObject* parent, const ShellState& state)
      : QDBusAbstractAdaptor(parent), m_state(state) {}
  QString shellVersion() const { return m_state.version; }

 private:
  const ShellState& m_state;
};

class ExtensionsAdaptor final : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.gnome.Shell.Extensions")
 public:
  ExtensionsAdaptor(QObject* parent, const ShellState& state)
      : QDBusAbstractAdaptor(parent), m_state(state) {}

 public Q_SLOTS:
  QVariantMap GetExtensionInfo(const QString& uuid) {
    return uuid == kUuid ? info(m_state) : QVariantMap();
  }

 private:
  const ShellState& m_state;
};

// The token file the extension reads, under the runtime folder.
QString tokenOnFile() {
  QFile file(QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR")) +
             QStringLiteral("/kelvra/front-window-client"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll()).trimmed();
}

// The object our extension publishes, serving as it does only the
// connection that registered with the token on file, and nobody else in its
// place while that connection is on the bus.
class ExtensionObject final : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "io.kelvra.FrontWindow.GnomeShell1")
 public:
  explicit ExtensionObject(const ShellState& state) : m_state(state) {}
  QString client;  // the registered connection's unique name

 public Q_SLOTS:
  void Register(const QString& token) {
    const auto expected = tokenOnFile();
    if (expected.size() < 16 || token != expected) {
      sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Only Kelvra may register."));
      return;
    }
    if (!client.isEmpty() && client != message().service() &&
        connection().interface()->isServiceRegistered(client).value()) {
      sendErrorReply(QStringLiteral("io.kelvra.FrontWindow.GnomeShell1.Error.AlreadyRegistered"),
                     QStringLiteral("Another program is registered."));
      return;
    }
    client = message().service();
  }
  QString GetFocusedWindow(QString& wmClass, QString& wmClassInstance, QString& title, int& pid) {
    if (client.isEmpty() || message().service() != client) {
      sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Only the Kelvra that registered may use this."));
      return {};
    }
    wmClass = m_state.focus.wmClass;
    wmClassInstance = m_state.focus.wmClassInstance;
    title = m_state.focus.title;
    pid = m_state.focus.pid;
    return m_state.focus.appId;
  }

 private:
  const ShellState& m_state;
};

QDBusMessage focusSignal(const QString& destination, const ShellFocus& focus) {
  auto signal = destination.isEmpty()
                    ? QDBusMessage::createSignal(kExtensionPath, kExtensionInterface, QStringLiteral("FocusChanged"))
                    : QDBusMessage::createTargetedSignal(destination, kExtensionPath, kExtensionInterface,
                                                         QStringLiteral("FocusChanged"));
  signal << focus.appId << focus.wmClass << focus.wmClassInstance << focus.title << focus.pid;
  return signal;
}

}  // namespace shell_fake

class FakeGnomeShell::Objects {
 public:
  shell_fake::ShellState state;
  QObject shell;
  shell_fake::ExtensionObject extension{state};
};

FakeGnomeShell::FakeGnomeShell(const QString& connectionName, const QString& shellVersion,
                               bool extensionsInterface)
    : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName)),
      m_objects(std::make_unique<Objects>()) {
  m_objects->state.version = shellVersion;
  new shell_fake::ShellAdaptor(&m_objects->shell, m_objects->state);
  if (extensionsInterface) new shell_fake::ExtensionsAdaptor(&m_objects->shell, m_objects->state);
  m_bus.registerObject(shell_fake::kShellPath, &m_objects->shell, QDBusConnection::ExportAdaptors);
  m_bus.registerService(shell_fake::kService);
}

FakeGnomeShell::~FakeGnomeShell() {
  m_bus.unregisterObject(shell_fake::kExtensionPath);
  m_bus.unregisterObject(shell_fake::kShellPath);
  m_bus.unregisterService(shell_fake::kService);
  QDBusConnection::disconnectFromBus(m_bus.name());
}

void FakeGnomeShell::installExtension() {
  setExtensionState(shell_fake::kDisabled);
}

void FakeGnomeShell::setExtensionState(std::optional<int> state) {
  m_objects->state.extensionState = state;
  emitState();
}

void FakeGnomeShell::emitState() {
  auto signal = QDBusMessage::createSignal(shell_fake::kShellPath, shell_fake::kExtensionsInterface,
                                           QStringLiteral("ExtensionStateChanged"));
  signal << shell_fake::kUuid << shell_fake::info(m_objects->state);
  m_bus.send(signal);
}

void FakeGnomeShell::publishExtensionObject() {
  m_bus.registerObject(shell_fake::kExtensionPath, &m_objects->extension,
                       QDBusConnection::ExportAllSlots);
  m_published = true;
}

void FakeGnomeShell::emitToClient(const ShellFocus& focus) {
  if (m_objects->extension.client.isEmpty()) return;
  m_bus.send(shell_fake::focusSignal(m_objects->extension.client, focus));
}

void FakeGnomeShell::enableExtension(Release release) {
  if (release == Release::gnome45) setExtensionState(shell_fake::kActivating);
  publishExtensionObject();
  setExtensionState(shell_fake::kEnabled);
}

void FakeGnomeShell::disableExtension(Release release) {
  if (release == Release::gnome45) setExtensionState(shell_fake::kDeactivating);
  emitToClient({});
  m_objects->extension.client.clear();
  m_bus.unregisterObject(shell_fake::kExtensionPath);
  m_published = false;
  setExtensionState(shell_fake::kDisabled);
}

void FakeGnomeShell::focus(const ShellFocus& focus) {
  m_objects->state.focus = focus;
  if (m_published) emitToClient(focus);
}

void FakeGnomeShell::emitFocusFrom(QDBusConnection bus, const ShellFocus& focus, const QString& destination) {
  bus.send(shell_fake::focusSignal(destination, focus));
}

QString FakeGnomeShell::client() const {
  return m_published ? m_objects->extension.client : QString();
}

}  // namespace kelvra::platform::testing

#include "fake_gnome_shell.moc"
