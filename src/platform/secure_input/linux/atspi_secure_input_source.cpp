#include "platform/secure_input/linux/atspi_secure_input_source.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantMap>

#include <optional>

#include "base/log.h"
#include "platform/secure_input/linux/atspi_dbus_names.h"

namespace kelvra::platform {

namespace names = atspi_names;

namespace {
constexpr const char* kLogComponent = "SecureInput";
constexpr int kCallTimeoutMs = 2000;
// A launcher that is D-Bus-activatable may take as long as the bus lets an
// activation take; nothing waits for it.
constexpr int kAddressTimeoutMs = 25000;
// Unique names are never reused on a bus, so the table only grows; an
// ordinary session connects far fewer applications than this.
constexpr qsizetype kMaxRememberedSenders = 512;

QString qs(const char* text) { return QString::fromLatin1(text); }

const char* describe(SecureInputDetection detection) {
  switch (detection) {
    case SecureInputDetection::notChecked:
      return "the accessibility bus has not answered yet; typed input is treated as secure";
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

// The source's half on its own thread: the session bus's answers, the
// accessibility bus connection and every focus event arrive here.
class AtspiFocusWatcher final : public QObject {
  Q_OBJECT
 public:
  AtspiFocusWatcher(AtspiSecureInputSource& source, QDBusConnection sessionBus)
      : m_source(source), m_sessionBus(std::move(sessionBus)) {}

 public Q_SLOTS:
  void start();
  // Leaves both buses; on the watcher's thread, before it ends.
  void shutdown();
  // The recorder asked where the focus went (or asks again).
  void ask();

 private Q_SLOTS:
  void onStateChanged(const QDBusMessage& message);
  void onTextChanged(const QDBusMessage& message);
  void onStatusChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

 private:
  void onAddress(const QDBusMessage& reply);
  void readStatus();
  void applyStatus(const QVariantMap& properties);
  void classify(const QString& service, const QString& path, std::uint64_t report, std::uint64_t epoch);
  void classified(std::uint64_t report, std::optional<std::int32_t> process, bool secure);
  void updateDetection();
  // Follows the text of the object that reported the focus last (none: of none).
  void watchText(const QString& service, const QString& path);

  // The object whose focus report came last.
  struct FocusedObject {
    QString service;
    QString path;
    std::uint64_t report = 0;
    bool classified = false;
    std::optional<std::int32_t> process;
  };
  // A question whose answer may come: asked of `object` when the recorder's
  // latest question was `question`, and the role it answered.
  struct OpenQuestion {
    std::uint64_t question = 0;
    FocusedObject object;
    bool secure = true;
  };

  AtspiSecureInputSource& m_source;
  QDBusConnection m_sessionBus;
  QDBusConnection m_bus{QString()};
  QString m_connectionName;
  bool m_addressAnswered = false;
  bool m_connected = false;
  bool m_statusKnown = false;
  bool m_statusWatched = false;
  bool m_isEnabled = false;
  bool m_screenReaderEnabled = false;
  bool m_focusReported = false;
  // Advanced when accessibility goes off: an answer asked for before it no
  // longer says that a focus is reported.
  std::uint64_t m_epoch = 0;
  std::uint64_t m_forgottenAt = 0;  // the reports received when the focus was last forgotten
  // The process behind each sender seen on the accessibility bus.
  QHash<QString, std::int32_t> m_processOf;
  std::optional<FocusedObject> m_focused;
  std::optional<std::pair<QString, QString>> m_textWatched;  // service, path
  bool m_asking = false;       // a role question is on its way
  bool m_askedMeanwhile = false;
  std::optional<OpenQuestion> m_open;
};

void AtspiFocusWatcher::start() {
  if (!m_sessionBus.isConnected()) {
    logLine(kLogComponent, "No session bus; typed input is treated as secure", LogLevel::Warning);
    m_addressAnswered = true;
    updateDetection();
    return;
  }
  auto call = QDBusMessage::createMethodCall(qs(names::kBusLauncherService), qs(names::kBusLauncherPath),
                                             qs(names::kBusLauncherInterface), qs(names::kGetAddressMethod));
  auto* watcher = new QDBusPendingCallWatcher(m_sessionBus.asyncCall(call, kAddressTimeoutMs), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
    watcher->deleteLater();
    onAddress(watcher->reply());
  });
}

void AtspiFocusWatcher::onAddress(const QDBusMessage& reply) {
  m_addressAnswered = true;
  const QString address =
      reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() ? reply.arguments().first().toString()
                                                                                 : QString();
  if (address.isEmpty()) {
    logLine(kLogComponent, "No accessibility bus; typed input is treated as secure", LogLevel::Warning);
    updateDetection();
    return;
  }
  m_connectionName = QStringLiteral("kelvra-atspi-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
  m_bus = QDBusConnection::connectToBus(address, m_connectionName);
  if (!m_bus.isConnected()) {
    logLine(kLogComponent, "Cannot connect to the accessibility bus; typed input is treated as secure",
            LogLevel::Warning);
    updateDetection();
    return;
  }
  m_connected = m_bus.connect(QString(), QString(), qs(names::kEventObjectInterface),
                              qs(names::kStateChangedSignal), this, SLOT(onStateChanged(QDBusMessage)));
  if (!m_connected) {
    logLine(kLogComponent, "Cannot watch focus changes; typed input is treated as secure", LogLevel::Warning);
    updateDetection();
    return;
  }
  m_source.m_connected.store(true, std::memory_order_release);
  // Toolkits only emit the events somebody registered for. The registry of
  // at-spi2-core 2.46 takes the event, the wanted properties and an
  // application filter (empty: every application).
  auto registerEvent = QDBusMessage::createMethodCall(qs(names::kRegistryService), qs(names::kRegistryPath),
                                                      qs(names::kRegistryInterface), qs(names::kRegisterEventMethod));
  registerEvent << qs(names::kFocusEventName) << QStringList() << QString();
  m_bus.asyncCall(registerEvent, kCallTimeoutMs);
  auto registerText = QDBusMessage::createMethodCall(qs(names::kRegistryService), qs(names::kRegistryPath),
                                                     qs(names::kRegistryInterface), qs(names::kRegisterEventMethod));
  registerText << qs(names::kTextChangedEventName) << QStringList() << QString();
  m_bus.asyncCall(registerText, kCallTimeoutMs);
  readStatus();
}

void AtspiFocusWatcher::readStatus() {
  // Only the launcher's own changes count (a service-qualified match).
  m_statusWatched = m_sessionBus.connect(qs(names::kBusLauncherService), qs(names::kBusLauncherPath),
                                         qs(names::kPropertiesInterface), qs(names::kPropertiesChangedSignal), this,
                                         SLOT(onStatusChanged(QString, QVariantMap, QStringList)));
  // Asked once, from the launcher that has just answered, so that the first
  // detection already says whether accessibility is on.
  auto call = QDBusMessage::createMethodCall(qs(names::kBusLauncherService), qs(names::kBusLauncherPath),
                                             qs(names::kPropertiesInterface), qs(names::kGetAllMethod));
  call << qs(names::kStatusInterface);
  auto* watcher = new QDBusPendingCallWatcher(m_sessionBus.asyncCall(call, kCallTimeoutMs), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
    watcher->deleteLater();
    const QDBusPendingReply<QVariantMap> status = *watcher;
    m_statusKnown = true;
    // A launcher without the status reads as accessibility off.
    applyStatus(status.isError() ? QVariantMap{} : status.value());
  });
}

void AtspiFocusWatcher::shutdown() {
  if (m_statusWatched) {
    m_sessionBus.disconnect(qs(names::kBusLauncherService), qs(names::kBusLauncherPath),
                            qs(names::kPropertiesInterface), qs(names::kPropertiesChangedSignal), this,
                            SLOT(onStatusChanged(QString, QVariantMap, QStringList)));
  }
  watchText(QString(), QString());
  if (!m_connectionName.isEmpty()) QDBusConnection::disconnectFromBus(m_connectionName);
  m_connectionName.clear();
  // Answers still on their way are dropped with their watchers.
  qDeleteAll(findChildren<QDBusPendingCallWatcher*>(Qt::FindDirectChildrenOnly));
}

void AtspiFocusWatcher::onStatusChanged(const QString& interface, const QVariantMap& changed, const QStringList&) {
  if (interface != qs(names::kStatusInterface)) return;
  applyStatus(changed);
}

void AtspiFocusWatcher::applyStatus(const QVariantMap& properties) {
  if (const auto it = properties.constFind(qs(names::kIsEnabledProperty)); it != properties.constEnd())
    m_isEnabled = it->toBool();
  if (const auto it = properties.constFind(qs(names::kScreenReaderEnabledProperty)); it != properties.constEnd())
    m_screenReaderEnabled = it->toBool();
  if (!m_isEnabled && !m_screenReaderEnabled) {
    // Toolkits that gate their bridge fall silent now: a focus they reported,
    // or one still being classified, would go stale. Forget it.
    ++m_epoch;
    m_focusReported = false;
    m_focused.reset();
    m_open.reset();
    watchText(QString(), QString());
    if (m_source.m_reports.counts().received > m_forgottenAt) {
      m_source.m_reports.forget();
      m_forgottenAt = m_source.m_reports.counts().received;
    }
  }
  updateDetection();
}

void AtspiFocusWatcher::updateDetection() {
  SecureInputDetection next = SecureInputDetection::notChecked;
  if (m_connected) {
    next = m_focusReported                          ? SecureInputDetection::available
           : !m_statusKnown                         ? SecureInputDetection::notChecked
           : m_isEnabled || m_screenReaderEnabled ? SecureInputDetection::noFocusReported
                                                  : SecureInputDetection::accessibilityOff;
  } else if (m_addressAnswered) {
    next = SecureInputDetection::noAccessibilityBus;
  }
  m_source.setDetection(next);
}

void AtspiFocusWatcher::onStateChanged(const QDBusMessage& message) {
  const auto args = message.arguments();
  if (args.size() < 2) return;
  if (args.at(0).toString() != qs(names::kFocusedState) || args.at(1).toInt() != 1) return;
  // Numbered now: until its object's role is known the focus may be on a
  // password field, and typing that follows waits for the answer.
  const std::uint64_t report = m_source.m_reports.receive();
  const QString sender = message.service();
  // Whatever was asked of the object before says nothing of this one.
  m_focused = FocusedObject{sender, message.path(), report, false, std::nullopt};
  m_open.reset();
  watchText(sender, message.path());
  if (m_processOf.contains(sender)) {
    classify(sender, message.path(), report, m_epoch);
    return;
  }
  auto call = QDBusMessage::createMethodCall(qs(names::kBusDaemonService), qs(names::kBusDaemonPath),
                                             qs(names::kBusDaemonInterface), qs(names::kGetProcessIdMethod));
  call << sender;
  auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kCallTimeoutMs), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, watcher, sender, path = message.path(), report, epoch = m_epoch] {
            watcher->deleteLater();
            const QDBusPendingReply<uint> reply = *watcher;
            if (reply.isError()) {
              // Whose field it is stays unknown: secure for every process.
              classified(report, std::nullopt, true);
              return;
            }
            if (m_processOf.size() >= kMaxRememberedSenders) m_processOf.clear();
            m_processOf.insert(sender, static_cast<std::int32_t>(reply.value()));
            classify(sender, path, report, epoch);
          });
}

void AtspiFocusWatcher::classify(const QString& service, const QString& path, std::uint64_t report,
                                 std::uint64_t epoch) {
  auto call = QDBusMessage::createMethodCall(service, path, qs(names::kAccessibleInterface), qs(names::kGetRoleMethod));
  auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kCallTimeoutMs), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, service, report, epoch] {
    watcher->deleteLater();
    const QDBusPendingReply<uint> reply = *watcher;
    const bool secure = reply.isError() || reply.value() == names::kRolePasswordText;
    if (!reply.isError() && epoch == m_epoch && !m_focusReported) {
      m_focusReported = true;
      updateDetection();
    }
    const auto process = m_processOf.constFind(service);
    classified(report, process == m_processOf.constEnd() ? std::nullopt : std::optional(*process), secure);
  });
}

void AtspiFocusWatcher::classified(std::uint64_t report, std::optional<std::int32_t> process, bool secure) {
  m_source.m_reports.classify(report, process, secure);
  if (m_focused && m_focused->report == report) {
    m_focused->classified = true;
    m_focused->process = process;
    // A question that came meanwhile can be asked now.
    if (m_source.m_reports.asked() > 0) ask();
  }
  QMetaObject::invokeMethod(
      &m_source, [source = &m_source, secure] { Q_EMIT source->focusClassified(secure); }, Qt::QueuedConnection);
}

void AtspiFocusWatcher::watchText(const QString& service, const QString& path) {
  if (m_textWatched && m_textWatched->first == service && m_textWatched->second == path) return;
  if (m_textWatched) {
    m_bus.disconnect(m_textWatched->first, m_textWatched->second, qs(names::kEventObjectInterface),
                     qs(names::kTextChangedSignal), this, SLOT(onTextChanged(QDBusMessage)));
    m_textWatched.reset();
  }
  if (service.isEmpty() || !m_bus.isConnected()) return;
  // Only this object's insertions reach the thread, not every text that
  // changes on the desktop.
  if (m_bus.connect(service, path, qs(names::kEventObjectInterface), qs(names::kTextChangedSignal), this,
                    SLOT(onTextChanged(QDBusMessage)))) {
    m_textWatched.emplace(service, path);
  }
}

void AtspiFocusWatcher::ask() {
  if (m_asking) {
    m_askedMeanwhile = true;
    return;
  }
  const std::uint64_t question = m_source.m_reports.asked();
  if (m_open && m_open->question == question) return;  // its answer may still come
  // Only a field that reported the focus, and whose process is known, can
  // answer; without one the keys stay secure.
  if (!m_focused || !m_focused->classified || !m_focused->process || !m_textWatched) return;
  m_open.reset();
  m_asking = true;
  m_askedMeanwhile = false;
  // The role is asked again: a field can turn into a password field (a
  // "show password" switch) without a new focus report.
  auto call = QDBusMessage::createMethodCall(m_focused->service, m_focused->path, qs(names::kAccessibleInterface),
                                             qs(names::kGetRoleMethod));
  auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kCallTimeoutMs), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, question, object = *m_focused] {
    watcher->deleteLater();
    m_asking = false;
    const QDBusPendingReply<uint> reply = *watcher;
    // Insertions that arrive after this reply were made after the question
    // reached the application, so after the input that asked it.
    if (!reply.isError() && m_focused && m_focused->report == object.report) {
      m_open = OpenQuestion{question, object, reply.value() == names::kRolePasswordText};
    }
    if (m_askedMeanwhile || m_source.m_reports.asked() != question) ask();
  });
}

void AtspiFocusWatcher::onTextChanged(const QDBusMessage& message) {
  if (!m_open || message.service() != m_open->object.service || message.path() != m_open->object.path) return;
  const auto args = message.arguments();
  if (args.size() < 4 || !args.at(0).toString().startsWith(qs(names::kTextInsertDetail))) return;
  const QString inserted = qvariant_cast<QDBusVariant>(args.at(3)).variant().toString();
  const QByteArray text = inserted.toUtf8();
  if (!m_source.m_reports.confirm(m_open->question, std::string_view(text.constData(), text.size()),
                                  m_open->object.process, m_open->secure)) {
    return;
  }
  m_open.reset();
  QMetaObject::invokeMethod(
      &m_source, [source = &m_source] { Q_EMIT source->focusAnswered(); }, Qt::QueuedConnection);
}

AtspiSecureInputSource::AtspiSecureInputSource(QDBusConnection sessionBus, QObject* parent)
    : QObject(parent), m_sessionBus(std::move(sessionBus)) {
  m_thread.setObjectName(QStringLiteral("kelvra.secure-input"));
}

AtspiSecureInputSource::~AtspiSecureInputSource() {
  AtspiFocusWatcher* watcher = nullptr;
  {
    std::lock_guard lock(m_watcherMutex);
    std::swap(watcher, m_watcher);
  }
  if (!watcher) return;
  QMetaObject::invokeMethod(watcher, &AtspiFocusWatcher::shutdown, Qt::BlockingQueuedConnection);
  m_thread.quit();
  m_thread.wait();
  delete watcher;
}

void AtspiSecureInputSource::start() {
  std::lock_guard lock(m_watcherMutex);
  if (m_watcher) return;
  m_watcher = new AtspiFocusWatcher(*this, m_sessionBus);
  m_watcher->moveToThread(&m_thread);
  m_thread.start();
  QMetaObject::invokeMethod(m_watcher, &AtspiFocusWatcher::start, Qt::QueuedConnection);
}

void AtspiSecureInputSource::askWhereFocusWent() {
  m_reports.ask();
  askAgain();
}

void AtspiSecureInputSource::askAgain() {
  std::lock_guard lock(m_watcherMutex);
  if (m_watcher) QMetaObject::invokeMethod(m_watcher, &AtspiFocusWatcher::ask, Qt::QueuedConnection);
}

void AtspiSecureInputSource::setDetection(SecureInputDetection detection) {
  if (m_detection.exchange(detection, std::memory_order_acq_rel) == detection) return;
  logLine(kLogComponent, describe(detection));
  QMetaObject::invokeMethod(this, [this] { notifyDetectionChanged(); }, Qt::QueuedConnection);
}

std::unique_ptr<SecureInputSource> createLinuxSecureInputSource() {
  return std::make_unique<AtspiSecureInputSource>(QDBusConnection::sessionBus());
}

SecureInputDetection probeLinuxSecureInputDetection(int timeoutMs) {
  AtspiSecureInputSource source(QDBusConnection::sessionBus());
  source.start();
  QElapsedTimer elapsed;
  elapsed.start();
  while (source.detection() == SecureInputDetection::notChecked && elapsed.elapsed() < timeoutMs) {
    QThread::msleep(10);
  }
  return source.detection();
}

}  // namespace kelvra::platform

#include "atspi_secure_input_source.moc"
