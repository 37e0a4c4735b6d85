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
// Unique names are never reused on a bus, so the table only grows; an
// ordinary session connects far fewer applications than this.
constexpr qsizetype kMaxRememberedSenders = 512;

// The last classified focus in one word, so that readers on any thread see
// the process and its answer together.
constexpr uint64_t kKnown = uint64_t{1} << 63;
constexpr uint64_t kSecure = uint64_t{1} << 32;
uint64_t packFocus(std::int32_t process, bool secure) {
  return kKnown | (secure ? kSecure : 0) | static_cast<uint32_t>(process);
}

QString qs(const char* text) { return QString::fromLatin1(text); }

const char* describe(SecureInputDetection detection) {
  switch (detection) {
    case SecureInputDetection::available:
      return "an application reported its focused field; password fields are told apart";
    case SecureInputDetection::noAccessibilityBus:
      return "no accessibility bus; typed input is treated as secure";
    case SecureInputDetection::accessibilityOff:
      return "accessibility is off, so applications report no focus; typed input is treated as secure";
    case SecureInputDetection::noFocusReported:
      return "accessibility is on; no application has reported its focus yet, typed input is treated as secure";
  }
  return "";
}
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
  readStatus(sessionBus);
}

AtspiSecureInputSource::~AtspiSecureInputSource() {
  if (!m_connectionName.isEmpty()) QDBusConnection::disconnectFromBus(m_connectionName);
}

void AtspiSecureInputSource::readStatus(QDBusConnection& sessionBus) {
  // Only the launcher's own changes count (a service-qualified match).
  sessionBus.connect(qs(names::kBusLauncherService), qs(names::kBusLauncherPath), qs(names::kPropertiesInterface),
                     qs(names::kPropertiesChangedSignal), this,
                     SLOT(onStatusChanged(QString, QVariantMap, QStringList)));
  // Asked once at start, from the launcher that has just answered, so the
  // first detection() already says whether accessibility is on.
  auto call = QDBusMessage::createMethodCall(qs(names::kBusLauncherService), qs(names::kBusLauncherPath),
                                             qs(names::kPropertiesInterface), qs(names::kGetAllMethod));
  call << qs(names::kStatusInterface);
  const QDBusReply<QVariantMap> status = sessionBus.call(call, QDBus::Block, kCallTimeoutMs);
  // A launcher without the status reads as accessibility off.
  applyStatus(status.isValid() ? status.value() : QVariantMap{});
}

void AtspiSecureInputSource::onStatusChanged(const QString& interface, const QVariantMap& changed,
                                             const QStringList&) {
  if (interface != qs(names::kStatusInterface)) return;
  applyStatus(changed);
}

void AtspiSecureInputSource::applyStatus(const QVariantMap& properties) {
  if (const auto it = properties.constFind(qs(names::kIsEnabledProperty)); it != properties.constEnd())
    m_isEnabled = it->toBool();
  if (const auto it = properties.constFind(qs(names::kScreenReaderEnabledProperty)); it != properties.constEnd())
    m_screenReaderEnabled = it->toBool();
  if (!m_isEnabled && !m_screenReaderEnabled) {
    // Toolkits that gate their bridge fall silent now: a focus they reported,
    // or one still being classified, would go stale. Forget it.
    ++m_generation;
    m_focus.store(0, std::memory_order_release);
    m_focusReported = false;
  }
  updateDetection();
}

void AtspiSecureInputSource::updateDetection() {
  SecureInputDetection next = SecureInputDetection::noAccessibilityBus;
  if (m_connected) {
    next = m_focusReported                           ? SecureInputDetection::available
           : m_isEnabled || m_screenReaderEnabled ? SecureInputDetection::noFocusReported
                                                  : SecureInputDetection::accessibilityOff;
  }
  if (next == m_detection.load(std::memory_order_relaxed)) return;
  m_detection.store(next, std::memory_order_release);
  logLine(kLogComponent, describe(next));
  notifyDetectionChanged();
}

bool AtspiSecureInputSource::isSecureInputActive(std::optional<std::int32_t> frontProcessId) const {
  if (!frontProcessId) return true;
  const uint64_t focus = m_focus.load(std::memory_order_acquire);
  if (!(focus & kKnown)) return true;
  if (static_cast<std::int32_t>(static_cast<uint32_t>(focus)) != *frontProcessId) return true;
  return (focus & kSecure) != 0;
}

void AtspiSecureInputSource::onStateChanged(const QDBusMessage& message) {
  const auto args = message.arguments();
  if (args.size() < 2) return;
  if (args.at(0).toString() != qs(names::kFocusedState) || args.at(1).toInt() != 1) return;
  const uint64_t generation = ++m_generation;
  // Until this object's role is known the focus may be on a password field.
  m_focus.store(0, std::memory_order_release);
  const QString sender = message.service();
  if (m_processOf.contains(sender)) {
    classify(sender, message.path(), generation);
    return;
  }
  auto call = QDBusMessage::createMethodCall(qs(names::kBusDaemonService), qs(names::kBusDaemonPath),
                                             qs(names::kBusDaemonInterface), qs(names::kGetProcessIdMethod));
  call << sender;
  auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kCallTimeoutMs), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, sender, path = message.path(), generation] {
    watcher->deleteLater();
    if (generation != m_generation) return;  // focus moved on meanwhile
    const QDBusPendingReply<uint> reply = *watcher;
    if (reply.isError()) {
      // Whose field it is stays unknown: secure for every process.
      Q_EMIT focusClassified(true);
      return;
    }
    if (m_processOf.size() >= kMaxRememberedSenders) m_processOf.clear();
    m_processOf.insert(sender, static_cast<std::int32_t>(reply.value()));
    classify(sender, path, generation);
  });
}

void AtspiSecureInputSource::classify(const QString& service, const QString& path, uint64_t generation) {
  auto call = QDBusMessage::createMethodCall(service, path, qs(names::kAccessibleInterface), qs(names::kGetRoleMethod));
  auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kCallTimeoutMs), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, service, generation] {
    watcher->deleteLater();
    if (generation != m_generation) return;  // focus moved on meanwhile
    const QDBusPendingReply<uint> reply = *watcher;
    const bool secure = reply.isError() || reply.value() == names::kRolePasswordText;
    m_focus.store(packFocus(m_processOf.value(service, 0), secure), std::memory_order_release);
    if (!reply.isError() && !m_focusReported) {
      m_focusReported = true;
      updateDetection();
    }
    Q_EMIT focusClassified(secure);
  });
}

std::unique_ptr<SecureInputSource> createLinuxSecureInputSource() {
  return std::make_unique<AtspiSecureInputSource>(QDBusConnection::sessionBus());
}

}  // namespace kelvra::platform
