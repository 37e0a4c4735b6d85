#include "blocking/website_access_event_source.h"

#include <QThread>

namespace kelvra {

WebsiteAccessEventSource::WebsiteAccessEventSource(std::shared_ptr<WebsiteAccessPoller> poller,
                                                   std::shared_ptr<SerialQueue> queue,
                                                   QObject* parent, int pollIntervalMs)
    : QObject(parent),
      m_poller(std::move(poller)),
      m_queue(std::move(queue)),
      m_pollIntervalMs(pollIntervalMs) {}

WebsiteAccessEventSource::~WebsiteAccessEventSource() = default;

void WebsiteAccessEventSource::start(const std::string& browser) {
  if (!m_poller->isBlockingEventsEnabled()) return;
  if (QThread::currentThread() != thread()) {
    QMetaObject::invokeMethod(
        this, [this, browser] { startOnOwnThread(browser); }, Qt::QueuedConnection);
    return;
  }
  startOnOwnThread(browser);
}

void WebsiteAccessEventSource::stop() {
  if (QThread::currentThread() != thread()) {
    QMetaObject::invokeMethod(
        this, [this] { stopOnOwnThread(); }, Qt::QueuedConnection);
    return;
  }
  stopOnOwnThread();
}

bool WebsiteAccessEventSource::isRunning() const {
  std::lock_guard lock(m_mutex);
  return m_timer != nullptr;
}

void WebsiteAccessEventSource::startOnOwnThread(const std::string& browser) {
  {
    std::lock_guard lock(m_mutex);
    if (m_timer) return;
    m_browser = browser;
    m_timer = new QTimer(this);
    m_timer->setInterval(m_pollIntervalMs);
    // Coarse timers may fire a little late; a quarter of the interval is
    // what the poll can afford.
    m_timer->setTimerType(Qt::CoarseTimer);
    connect(m_timer, &QTimer::timeout, this, &WebsiteAccessEventSource::tick);
    m_timer->start();
  }
  tick();
}

void WebsiteAccessEventSource::stopOnOwnThread() {
  QTimer* timer = nullptr;
  {
    std::lock_guard lock(m_mutex);
    timer = std::exchange(m_timer, nullptr);
  }
  if (timer) {
    timer->stop();
    timer->deleteLater();
  }
}

void WebsiteAccessEventSource::tick() {
  if (m_pollPending->exchange(true)) return;
  std::string browser;
  {
    std::lock_guard lock(m_mutex);
    browser = m_browser;
  }
  m_queue->submit([poller = m_poller, pending = m_pollPending, browser] {
    struct Clear {
      std::atomic<bool>& flag;
      ~Clear() { flag.store(false); }
    } clear{*pending};
    poller->pollWithScope(browser);
  });
}

}  // namespace kelvra
