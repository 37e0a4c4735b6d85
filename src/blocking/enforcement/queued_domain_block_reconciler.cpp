#include "blocking/enforcement/queued_domain_block_reconciler.h"

namespace kelvra {

QueuedDomainBlockReconciler::QueuedDomainBlockReconciler(
    std::shared_ptr<DomainBlockReconciling> reconciler, std::shared_ptr<SerialQueue> queue,
    std::function<double()> now, std::function<void(const std::string&)> onFailure)
    : m_reconciler(std::move(reconciler)),
      m_queue(std::move(queue)),
      m_now(std::move(now)),
      m_onFailure(std::move(onFailure)) {}

void QueuedDomainBlockReconciler::reconcile(double) {
  {
    std::lock_guard lock(m_shared->mutex);
    if (m_shared->waiting) return;
    m_shared->waiting = true;
  }
  m_queue->submit([shared = m_shared, reconciler = m_reconciler, now = m_now, onFailure = m_onFailure] {
    {
      std::lock_guard lock(shared->mutex);
      shared->waiting = false;
    }
    try {
      reconciler->reconcile(now());
    } catch (const std::exception& error) {
      if (onFailure) onFailure(error.what());
    }
  });
}

}  // namespace kelvra
