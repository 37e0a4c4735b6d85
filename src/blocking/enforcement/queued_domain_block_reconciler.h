#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "base/qt/executors.h"
#include "blocking/enforcement/domain_block_enforcer.h"
#include "blocking/website_access_poller.h"

namespace kelvra {

// Hands reconciles of the hosts file to the serial queue that the launch
// reconcile and the blocking screen's reconciles run on, and returns at once:
// a poll never waits for the helper. A request made while an earlier one
// still waits for its turn joins it; a run under way is never joined, since
// it may have read the rules before the change that asked for the next one.
// Each run reads the clock when it starts. Failures go to `onFailure` on the
// queue's thread. Any thread.
class QueuedDomainBlockReconciler final : public WebsiteDomainBlockReconciling {
 public:
  QueuedDomainBlockReconciler(std::shared_ptr<DomainBlockReconciling> reconciler,
                              std::shared_ptr<SerialQueue> queue, std::function<double()> now,
                              std::function<void(const std::string& error)> onFailure);

  void reconcile(double now) override;

 private:
  struct Shared {
    std::mutex mutex;
    bool waiting = false;  // a run is queued and has not started
  };
  std::shared_ptr<DomainBlockReconciling> m_reconciler;
  std::shared_ptr<SerialQueue> m_queue;
  std::function<double()> m_now;
  std::function<void(const std::string&)> m_onFailure;
  std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
};

}  // namespace kelvra
