#pragma once

#include <QObject>
#include <QTimer>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "base/qt/executors.h"
#include "blocking/website_access_poller.h"

namespace kelvra {

// Polls browser history every 15 s while running and evaluates new visits.
// The timer lives on this object's thread (the main thread); each tick hands
// one poll to the blocking queue, so history reads and evaluations never run
// on the main thread and never interleave with other policy work. A tick
// while a poll is queued or running is dropped, not queued.
class WebsiteAccessEventSource : public QObject {
  Q_OBJECT

 public:
  static constexpr int kPollIntervalMs = 15000;

  WebsiteAccessEventSource(std::shared_ptr<WebsiteAccessPoller> poller,
                           std::shared_ptr<SerialQueue> queue, QObject* parent = nullptr,
                           int pollIntervalMs = kPollIntervalMs);
  ~WebsiteAccessEventSource() override;

  // Any thread. Does nothing while "websiteAccessBlockingEventsEnabled" is
  // off or when already running; the first poll starts at once.
  void start(const std::string& browser = kAllBrowsers);
  void stop();
  bool isRunning() const;

 private:
  void startOnOwnThread(const std::string& browser);
  void stopOnOwnThread();
  void tick();

  std::shared_ptr<WebsiteAccessPoller> m_poller;
  std::shared_ptr<SerialQueue> m_queue;
  int m_pollIntervalMs;
  mutable std::mutex m_mutex;
  QTimer* m_timer = nullptr;
  std::string m_browser;
  std::shared_ptr<std::atomic<bool>> m_pollPending = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace kelvra
