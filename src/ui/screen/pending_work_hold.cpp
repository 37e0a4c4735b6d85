#include "ui/screen/pending_work_hold.h"

namespace kelvra {

PendingWorkHold::PendingWorkHold(QObject* parent) : QObject(parent) {}

void PendingWorkHold::setContext(ScreenContext* context) {
  if (context == m_context) return;
  m_context = context;
  m_work.release();  // held on the context it was taken from
  update();
  Q_EMIT contextChanged();
}

void PendingWorkHold::setHeld(bool held) {
  if (held == m_held) return;
  m_held = held;
  update();
  Q_EMIT heldChanged();
}

void PendingWorkHold::update() {
  if (!m_held || !m_context) {
    m_work.release();
  } else if (!m_work.isHeld()) {
    m_work = m_context->holdPendingWork();
  }
}

}  // namespace kelvra
