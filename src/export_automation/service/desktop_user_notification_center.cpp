#include "export_automation/service/desktop_user_notification_center.h"

#include <chrono>
#include <cmath>

#include "base/log.h"

namespace kelvra {

using ExportAutomationKit::AutomationNotificationRequest;

namespace {

constexpr const char* kLogComponent = "PendingExportNotifications";
constexpr const char* kDefaultAction = "default";

platform::DesktopNotification notificationFor(const AutomationNotificationRequest& request,
                                              const QString& openActionLabel) {
  const auto& content = request.content;
  platform::DesktopNotification notification;
  notification.summary = QString::fromStdString(content.title);
  notification.body = QString::fromStdString(content.body);
  notification.actions = {QString::fromLatin1(kDefaultAction), openActionLabel};
  if (!content.categoryIdentifier.empty())
    notification.hints.insert(QStringLiteral("category"), QString::fromStdString(content.categoryIdentifier));
  if (!content.threadIdentifier.empty())
    notification.hints.insert(QStringLiteral("x-kelvra-thread"), QString::fromStdString(content.threadIdentifier));
  if (content.sound)
    notification.hints.insert(QStringLiteral("sound-name"), QString::fromStdString(*content.sound));
  else
    notification.hints.insert(QStringLiteral("suppress-sound"), true);
  return notification;
}

}  // namespace

DesktopUserNotificationCenter::DesktopUserNotificationCenter(platform::DesktopNotifier& notifier,
                                                             QString openActionLabel, Callbacks callbacks,
                                                             QObject* parent)
    : QObject(parent),
      m_notifier(notifier),
      m_openActionLabel(std::move(openActionLabel)),
      m_callbacks(std::move(callbacks)) {
  connect(&m_notifier, &platform::DesktopNotifier::actionInvoked, this,
          &DesktopUserNotificationCenter::onActionInvoked);
  connect(&m_notifier, &platform::DesktopNotifier::notificationClosed, this, &DesktopUserNotificationCenter::onClosed);
}

DesktopUserNotificationCenter::~DesktopUserNotificationCenter() = default;

void DesktopUserNotificationCenter::add(const AutomationNotificationRequest& request) {
  if (!m_notifier.isAvailable()) throw DesktopNotificationUnavailable();
  // A request with the identifier of one still waiting replaces it.
  m_pending.erase(request.identifier);
  if (!request.triggerInterval) {
    deliver(request);
    return;
  }
  auto timer = std::make_unique<QTimer>();
  timer->setSingleShot(true);
  // A notification due in hours need not wake the machine to the millisecond.
  timer->setTimerType(*request.triggerInterval > 60 ? Qt::CoarseTimer : Qt::PreciseTimer);
  const auto delay = std::chrono::milliseconds(std::llround(std::max(0.0, *request.triggerInterval) * 1000));
  connect(timer.get(), &QTimer::timeout, this, [this, request] {
    // Erasing the entry destroys this timer: take what is needed first.
    const auto due = request;
    m_pending.erase(due.identifier);
    deliver(due);
  });
  timer->start(delay);
  m_pending[request.identifier] = std::move(timer);
}

void DesktopUserNotificationCenter::deliver(const AutomationNotificationRequest& request) {
  const quint64 removal = m_removals[request.identifier];
  QPointer<DesktopUserNotificationCenter> self(this);
  m_notifier.notify(notificationFor(request, m_openActionLabel),
                    [self, identifier = request.identifier, userInfo = request.content.userInfo, removal](
                        quint32 id, const QString& error) {
                      if (!self) return;
                      if (id == 0) {
                        logLine(kLogComponent, "A pending export notification was not shown: " + error.toStdString(),
                                LogLevel::Warning);
                        if (self->m_callbacks.deliveryFailed) self->m_callbacks.deliveryFailed(identifier, error.toStdString());
                        return;
                      }
                      if (self->m_removals[identifier] != removal) {
                        // Withdrawn while the server was showing it.
                        self->m_notifier.close(id);
                        return;
                      }
                      self->m_shown[id] = Shown{identifier, userInfo};
                    });
}

void DesktopUserNotificationCenter::removePendingRequests(const std::vector<std::string>& identifiers) {
  for (const auto& identifier : identifiers) m_pending.erase(identifier);
}

void DesktopUserNotificationCenter::removeDeliveredNotifications(const std::vector<std::string>& identifiers) {
  for (const auto& identifier : identifiers) {
    ++m_removals[identifier];
    for (auto it = m_shown.begin(); it != m_shown.end();) {
      if (it->second.identifier == identifier) {
        m_notifier.close(it->first);
        it = m_shown.erase(it);
      } else {
        ++it;
      }
    }
  }
}

void DesktopUserNotificationCenter::onActionInvoked(quint32 id, const QString& actionKey) {
  const auto it = m_shown.find(id);
  if (it == m_shown.end() || actionKey != QLatin1String(kDefaultAction)) return;
  if (m_callbacks.opened) m_callbacks.opened(it->second.identifier, nlohmann::json(it->second.userInfo));
}

void DesktopUserNotificationCenter::onClosed(quint32 id, quint32 reason) {
  const auto it = m_shown.find(id);
  if (it == m_shown.end()) return;
  const std::string identifier = it->second.identifier;
  m_shown.erase(it);
  if (m_callbacks.closed) m_callbacks.closed(identifier, reason);
}

}  // namespace kelvra
