#include "ui/kit/window/window_exposure.h"

#include <QEvent>
#include <QQuickItem>
#include <QQuickWindow>

namespace kelvra::kit {

WindowExposureWatcher* WindowExposureWatcher::of(QWindow* window) {
  if (!window) return nullptr;
  if (auto* watcher =
          window->findChild<WindowExposureWatcher*>(QString(), Qt::FindDirectChildrenOnly))
    return watcher;
  return new WindowExposureWatcher(window);
}

WindowExposureWatcher::WindowExposureWatcher(QWindow* window) : QObject(window), m_window(window) {
  m_shown = isShown(*window);
  window->installEventFilter(this);
  connect(window, &QWindow::visibilityChanged, this, &WindowExposureWatcher::update);
}

bool WindowExposureWatcher::isShown(const QWindow& window) {
  return window.isVisible() && !window.windowStates().testFlag(Qt::WindowMinimized) &&
         window.isExposed();
}

bool WindowExposureWatcher::eventFilter(QObject* watched, QEvent* event) {
  // Exposure has no signal; the platform sets isExposed() before it sends
  // the event.
  if (watched == m_window && event->type() == QEvent::Expose) update();
  return QObject::eventFilter(watched, event);
}

void WindowExposureWatcher::update() {
  const bool shown = isShown(*m_window);
  if (shown == m_shown) return;
  m_shown = shown;
  Q_EMIT shownChanged();
}

WindowExposure::WindowExposure(QObject* attachee) : QObject(attachee) {
  if (auto* item = qobject_cast<QQuickItem*>(attachee)) {
    connect(item, &QQuickItem::windowChanged, this, &WindowExposure::follow);
    follow(item->window());
  } else {
    follow(qobject_cast<QWindow*>(attachee));
  }
}

WindowExposure* WindowExposure::qmlAttachedProperties(QObject* object) {
  return new WindowExposure(object);
}

void WindowExposure::follow(QWindow* window) {
  const bool was = shown();
  disconnect(m_connection);
  m_watcher = WindowExposureWatcher::of(window);
  if (m_watcher) {
    m_connection = connect(m_watcher, &WindowExposureWatcher::shownChanged, this,
                           &WindowExposure::shownChanged);
  }
  if (shown() != was) Q_EMIT shownChanged();
}

}  // namespace kelvra::kit
