#include "ui/kit/window/list_tab_order.h"

#include <QKeyEvent>
#include <QMetaObject>
#include <QVariant>

namespace kelvra::kit {

void ListTabOrder::setView(QQuickItem* list) {
  if (list == m_list) return;
  if (m_list) disconnect(m_list, nullptr, this, nullptr);
  m_list = list;
  if (m_list) connect(m_list, &QQuickItem::windowChanged, this, &ListTabOrder::watch);
  watch(m_list ? m_list->window() : nullptr);
  Q_EMIT viewChanged();
}

void ListTabOrder::watch(QQuickWindow* window) {
  if (window == m_window) return;
  if (m_window) m_window->removeEventFilter(this);
  m_window = window;
  if (m_window) m_window->installEventFilter(this);
}

bool ListTabOrder::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || watched != m_window || !m_list) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) return false;
  if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  const QQuickItem* focus = m_window->activeFocusItem();
  bool inList = false;
  for (const QQuickItem* at = focus; at && !inList; at = at->parentItem()) inList = at == m_list;
  if (!inList) return false;
  const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
  QVariant moved;
  QMetaObject::invokeMethod(m_list, "routeTab", Q_RETURN_ARG(QVariant, moved), Q_ARG(QVariant, forward));
  return moved.toBool();
}

}  // namespace kelvra::kit
