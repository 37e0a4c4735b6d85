#include "platform/secure_input/linux/atspi_secure_input_source.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusVariant>
#include <QUuid>

#include "base/log.h"
#include "platform/secure_input/linux/atspi_dbus_names.h"

namespace kelvra::platform {

namespace names = atspi_names;

namespace {
constexpr const char* kLogComponent = "SecureInput";
constexpr int kCallTimeoutMs = 2000;
QString qs(const char* text) { return QString::fromLatin1(text); }
}  // namespace

AtspiSecureInputSource::AtspiSecureInputSource(QDBusConnection sessionBus, QObject* parent)
    : QObject(parent), m_bus(QDBusConnection(QString())) {
  if (!sessionBus.isConnected()) {
    logLine(kLogComponent, "No session bus; typed input is treated as secure", LogLevel::Warning);
    return;
  }
  auto call = QDBusMessage::createMethodCall(qs(names::kBusLauncherService), qs(names::kBusLauncherPath),
                                             qs(names::kBusLauncherInterface), qs(names::kGetAddressMethod));
  const QDBusReply<QString> address = sessionBus.call(call, QDBus::Block, kCallTimeoutMs);
  if (!address.isValid() || address.value().isEmpty()) {
    logLine(kLogComponent, "No accessibility bus; typed input is treated as secure", LogLevel::Warning);
    return;
  }
  m_connectionName = QStringLiteral("kelvra-atspi-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
  m_bus = QDBusConnection::connectToBus(address.value(), m_connectionName);
  if (!m_bus.isConnected()) {
    logLine(kLogComponent, "Cannot connect to the accessibility bus; typed input is treated as secure",
            LogLevel::Warning);
    return;
  }
  m_connected = m_bus.connect(QString(), QString(), qs(names::kEventObjectInterface),
                              qs(names::kStateChangedSignal), this, SLOT(onStateChanged(QDBusMessage)));
  if (!m_connected) {
    logLine(kLogComponent, "Cannot watch focus changes; typed input is treated as secure", LogLevel::Warning);
    return;
  }
  // Toolkits only emit the events somebody registered for. The registry of
  // at-spi2-core 2.46 takes the event, the wanted properties and an
  // application filter (empty: every application).
  auto registerEvent = QDBusMessage::createMethodCall(qs(names::kRegistryService), qs(names::kRegistryPath),
                                                      qs(names::kRegistryInterface), qs(names::kRegisterEventMethod));
  registerEvent << qs(names::kFocusEventName) << QStringList() << QString();
  m_bus.asyncCall(registerEvent, kCallTimeoutMs);
}

AtspiSecureInputSource::~AtspiSecureInputSource() {
  if (!m_connectionName.isEmpty()) QDBusConnection::disconnectFromBus(m_connectionName);
}

void AtspiSecureInputSource::onStateChanged(const QDBusMessage& message) {
  const auto args = message.arguments();
  if (args.size() < 2) return;
  if (args.at(0).toString() != qs(names::kFocusedState) || args.at(1).toInt() != 1) return;
  const uint64_t generation = ++m_generation;
  // Until this object's role is known the focus may be on a password field.
  m_secure.store(true, std::memory_order_release);
  classify(message.service(), message.path(), generation);
}

void AtspiSecureInputSource::classify(const QString& service, const QString& path, uint64_t generation) {
  auto call = QDBusMessage::createMethodCall(service, path, qs(names::kAccessibleInterface), qs(names::kGetRoleMethod));
  auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kCallTimeoutMs), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, generation] {
    watcher->deleteLater();
    if (generation != m_generation) return;  // focus moved on meanwhile
    const QDBusPendingReply<uint> reply = *watcher;
    const bool secure = reply.isError() || reply.value() == names::kRolePasswordText;
    m_secure.store(secure, std::memory_order_release);
    Q_EMIT focusClassified(secure);
  });
}

std::unique_ptr<SecureInputSource> createLinuxSecureInputSource() {
  return std::make_unique<AtspiSecureInputSource>(QDBusConnection::sessionBus());
}

}  // namespace kelvra::platform
