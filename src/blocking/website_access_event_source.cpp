#include "blocking/website_access_event_source.h"

#include <QPointer>
#include <QThread>

#include "base/qt/scheduler.h"

namespace kelvra {

WebsiteAccessEventSource::WebsiteAccessEventSource(std::shared_ptr<WebsiteAccessPoller> poller,
                                                   std::shared_ptr<SerialQueue> queue,
                                                   QObject* parent, int pollIntervalMs)
    : QObject(parent),
      m_poller(std::move(poller)),
      m_queue(std::move(queue)),
      m_pollIntervalMs(pollIntervalMs) {}

WebsiteAccessEventSource::~WebsiteAccessEventSource() {
  if (m_observer) BlockRuleStore::removeChangeObserver(*m_observer);
}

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

void WebsiteAccessEventSource::refreshActivation() {
  if (QThread::currentThread() != thread()) {
    QMetaObject::invokeMethod(
        this, [this] { refreshOnOwnThread(); }, Qt::QueuedConnection);
    return;
  }
  refreshOnOwnThread();
}

bool WebsiteAccessEventSource::isStarted() const {
  std::lock_guard lock(m_mutex);
  return m_started;
}

bool WebsiteAccessEventSource::isTicking() const {
  std::lock_guard lock(m_mutex);
  return m_timer != nullptr;
}

void WebsiteAccessEventSource::startOnOwnThread(const std::string& browser) {
  {
    std::lock_guard lock(m_mutex);
    if (m_started) return;
    m_started = true;
    m_browser = browser;
  }
  // Only the rules decide whether a poll can find anything; states do not.
  QPointer<WebsiteAccessEventSource> self(this);
  m_observer = BlockRuleStore::addChangeObserver(
      [self, posted = m_refreshPosted](BlockRuleStore::Change change) {
        if (change != BlockRuleStore::Change::rules || posted->exchange(true)) return;
        postToMainThread([self] {
          if (self) self->refreshOnOwnThread();
        });
      });
  refreshOnOwnThread();
}

void WebsiteAccessEventSource::stopOnOwnThread() {
  ++m_generation;
  if (m_observer) BlockRuleStore::removeChangeObserver(*m_observer);
  m_observer.reset();
  QTimer* timer = nullptr;
  {
    std::lock_guard lock(m_mutex);
    m_started = false;
    timer = std::exchange(m_timer, nullptr);
  }
  if (timer) {
    timer->stop();
    timer->deleteLater();
  }
}

void WebsiteAccessEventSource::refreshOnOwnThread() {
  m_refreshPosted->store(false);
  if (!isStarted()) return;
  const std::uint64_t generation = ++m_generation;
  QPointer<WebsiteAccessEventSource> self(this);
  // A database read: on the blocking queue, like the polls.
  m_queue->submit([self, poller = m_poller, generation] {
    const bool hasWork = poller->hasWorkToDo();
    postToMainThread([self, generation, hasWork] {
      if (self) self->apply(generation, hasWork);
    });
  });
}

void WebsiteAccessEventSource::apply(std::uint64_t generation, bool hasWork) {
  if (generation != m_generation) return;
  QTimer* stale = nullptr;
  {
    std::lock_guard lock(m_mutex);
    if (!m_started) return;
    if (!hasWork) {
      stale = std::exchange(m_timer, nullptr);
    } else if (!m_timer) {
      m_timer = new QTimer(this);
      m_timer->setObjectName(QStringLiteral("kelvra.website-access-poll"));
      m_timer->setInterval(m_pollIntervalMs);
      // The poll affords a leeway of a quarter of its interval.
      m_timer->setTimerType(timerTypeForLeeway(std::chrono::milliseconds(m_pollIntervalMs),
                                               std::chrono::milliseconds(m_pollIntervalMs / 4)));
      connect(m_timer, &QTimer::timeout, this, &WebsiteAccessEventSource::tick);
      m_timer->start();
    } else {
      return;  // already polling
    }
  }
  if (stale) {
    stale->stop();
    stale->deleteLater();
    return;
  }
  tick();
}

void WebsiteAccessEventSource::tick() {
  if (!m_poller->isBlockingEventsEnabled()) {
    // Switched off: nothing to do until the next start.
    stopOnOwnThread();
    return;
  }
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
