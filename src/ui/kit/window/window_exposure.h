#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointer>
#include <QWindow>

namespace kelvra::kit {

// Whether a window is on screen: shown, not minimised and exposed (a window
// closed to the tray is hidden; a minimised one, or one the compositor stops
// drawing, is not exposed). One watcher per window, made on first request as
// the window's child.
class WindowExposureWatcher : public QObject {
  Q_OBJECT

 public:
  static WindowExposureWatcher* of(QWindow* window);

  bool shown() const { return m_shown; }

  static bool isShown(const QWindow& window);

 Q_SIGNALS:
  void shownChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit WindowExposureWatcher(QWindow* window);
  void update();

  QWindow* m_window;
  bool m_shown = false;
};

// `WindowExposure.shown` on any item (or window): true while the item's
// window is on screen. Animations and timers that repaint run only then, so
// a hidden or minimised window costs nothing.
class WindowExposure : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("WindowExposure is an attached property")
  // Qualified: the type registry resolves the attached type by its C++ name.
  QML_ATTACHED(kelvra::kit::WindowExposure)
  Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)

 public:
  explicit WindowExposure(QObject* attachee);

  bool shown() const { return m_watcher && m_watcher->shown(); }

  static WindowExposure* qmlAttachedProperties(QObject* object);

 Q_SIGNALS:
  void shownChanged();

 private:
  void follow(QWindow* window);

  QPointer<WindowExposureWatcher> m_watcher;
  QMetaObject::Connection m_connection;
};

}  // namespace kelvra::kit
