#pragma once

#include <QObject>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/qt/executors.h"
#include "blocking/block_rule_store.h"
#include "blocking/website_access_poller.h"

namespace kelvra {

// Polls browser history every 15 s and evaluates new visits, but only while a
// poll can find anything: an enabled whole-site rule in domainNetwork mode
// exists (the poller's own test). Started, it waits quietly otherwise and
// decides again whenever the block rules change (the store's change
// notification). The marks stay where they were meanwhile, so the first poll
// after a rule is switched on evaluates the visits since the last one.
//
// The timer lives on this object's thread (the main thread); the rule check
// and each poll run on the blocking queue, so history reads and evaluations
// never run on the main thread and never interleave with other policy work.
// A tick while a poll is queued or running is dropped, not queued. A tick
// that finds "websiteAccessBlockingEventsEnabled" switched off stops the
// source until the next start.
class WebsiteAccessEventSource : public QObject {
  Q_OBJECT

 public:
  static constexpr int kPollIntervalMs = 15000;

  WebsiteAccessEventSource(std::shared_ptr<WebsiteAccessPoller> poller,
                           std::shared_ptr<SerialQueue> queue, QObject* parent = nullptr,
                           int pollIntervalMs = kPollIntervalMs);
  ~WebsiteAccessEventSource() override;

  // Any thread. Does nothing while "websiteAccessBlockingEventsEnabled" is
  // off or when already started; polls at once when a poll can find anything.
  void start(const std::string& browser = kAllBrowsers);
  void stop();
  // The rules changed: decides again whether to poll. Any thread; nothing
  // while stopped.
  void refreshActivation();

  bool isStarted() const;
  // Started and polling every interval.
  bool isTicking() const;

 private:
  void startOnOwnThread(const std::string& browser);
  void stopOnOwnThread();
  void refreshOnOwnThread();
  void apply(std::uint64_t generation, bool hasWork);
  void tick();

  std::shared_ptr<WebsiteAccessPoller> m_poller;
  std::shared_ptr<SerialQueue> m_queue;
  int m_pollIntervalMs;
  mutable std::mutex m_mutex;  // guards m_started and m_timer for readers on other threads
  bool m_started = false;
  QTimer* m_timer = nullptr;
  std::string m_browser;
  std::uint64_t m_generation = 0;
  std::optional<BlockRuleStore::ObserverId> m_observer;
  std::shared_ptr<std::atomic<bool>> m_refreshPosted = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::atomic<bool>> m_pollPending = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace kelvra
