#include "platform/session/linux/logind_sleep_inhibitor.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <mutex>

#include "base/log.h"
#include "platform/session/linux/session_dbus_names.h"

namespace kelvra::platform {

namespace names = dbus_names;

namespace {

constexpr const char* kLogComponent = "SessionEvents";
constexpr int kCallTimeoutMs = 5000;

QString qs(const char* text) { return QString::fromLatin1(text); }

// The descriptor logind hands out, shared between the hold and the answer.
struct HeldDescriptor {
  std::mutex mutex;
  int fd = -1;
  bool dropped = false;
};

class LogindSleepDelay final : public SleepDelay {
 public:
  explicit LogindSleepDelay(std::shared_ptr<HeldDescriptor> held) : m_held(std::move(held)) {}
  ~LogindSleepDelay() override {
    std::lock_guard lock(m_held->mutex);
    m_held->dropped = true;
    if (m_held->fd >= 0) ::close(m_held->fd);
    m_held->fd = -1;
  }

 private:
  std::shared_ptr<HeldDescriptor> m_held;
};

}  // namespace

LogindSleepInhibitor::LogindSleepInhibitor(QDBusConnection systemBus, QString who, QString why, QObject* parent)
    : QObject(parent), m_bus(std::move(systemBus)), m_who(std::move(who)), m_why(std::move(why)) {}

LogindSleepInhibitor::~LogindSleepInhibitor() = default;

std::unique_ptr<SleepDelay> LogindSleepInhibitor::delaySleep() {
  if (!m_bus.isConnected()) return nullptr;
  auto call = QDBusMessage::createMethodCall(qs(names::kLogindService), qs(names::kLogindPath),
                                             qs(names::kLogindManagerInterface), qs(names::kInhibitMethod));
  call << QStringLiteral("sleep") << m_who << m_why << QStringLiteral("delay");
  auto held = std::make_shared<HeldDescriptor>();
  auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kCallTimeoutMs), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, held](QDBusPendingCallWatcher* answer) {
    answer->deleteLater();
    const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *answer;
    if (reply.isError() || !reply.value().isValid()) {
      if (!m_reportedFailure) {
        m_reportedFailure = true;
        logLine(kLogComponent,
                "Cannot hold off sleep through logind (" +
                    (reply.isError() ? reply.error().message().toStdString() : std::string("no descriptor")) +
                    "): a session open at a sleep may be stored only after the wake",
                LogLevel::Warning);
      }
      return;
    }
    // Our own copy: the reply's goes with the reply.
    const int fd = ::fcntl(reply.value().fileDescriptor(), F_DUPFD_CLOEXEC, 3);
    std::lock_guard lock(held->mutex);
    if (held->dropped) {
      if (fd >= 0) ::close(fd);
      return;
    }
    held->fd = fd;
  });
  return std::make_unique<LogindSleepDelay>(held);
}

std::unique_ptr<SleepInhibiting> createLinuxSleepInhibitor() {
  auto bus = QDBusConnection::systemBus();
  if (!bus.isConnected()) return nullptr;
  return std::make_unique<LogindSleepInhibitor>(bus, QStringLiteral("Kelvra"),
                                                QStringLiteral("Storing the session in front before the system sleeps"));
}

}  // namespace kelvra::platform
