#pragma once

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include "base/clock.h"

namespace kelvra {
class PreferencesStore;
}

namespace kelvra::kit {

// The state of one insight ticker: where the looping content stands, given the
// time since the last reference point. While it runs, a timer of its own
// steps the offset about one pixel at a time (an animation would make the
// render loop draw the window at the display's full rate); the view reports
// the pointer (setHovering) and whether it is on show (active: automatic
// mode, visible, its window on screen). Hidden, paused or fitting, nothing
// ticks, and it resumes where it stopped.
class TickerController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(double speed READ speed WRITE setSpeed NOTIFY speedChanged)
  Q_PROPERTY(double contentWidth READ contentWidth WRITE setContentWidth NOTIFY geometryChanged)
  Q_PROPERTY(double availableWidth READ availableWidth WRITE setAvailableWidth NOTIFY geometryChanged)
  Q_PROPERTY(bool pauseOnHover READ pauseOnHover WRITE setPauseOnHover NOTIFY pauseOnHoverChanged)
  Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
  Q_PROPERTY(bool isHovering READ isHovering NOTIFY isHoveringChanged)
  Q_PROPERTY(bool needsScroll READ needsScroll NOTIFY geometryChanged)
  Q_PROPERTY(bool running READ running NOTIFY runningChanged)
  Q_PROPERTY(double offset READ offset NOTIFY offsetChanged)

 public:
  explicit TickerController(QObject* parent = nullptr);
  TickerController(const Clock& clock, QObject* parent = nullptr);

  double speed() const { return m_speed; }
  void setSpeed(double speed);
  double contentWidth() const { return m_contentWidth; }
  void setContentWidth(double width);
  double availableWidth() const { return m_availableWidth; }
  void setAvailableWidth(double width);
  bool pauseOnHover() const { return m_pauseOnHover; }
  void setPauseOnHover(bool pause);
  bool active() const { return m_active; }
  void setActive(bool active);
  bool isHovering() const { return m_isHovering; }
  bool needsScroll() const;
  bool running() const { return needsScroll() && advancing(); }
  double offset() const { return m_offset; }
  // Time between two steps while running, in milliseconds.
  int stepInterval() const;

  Q_INVOKABLE void appear();
  Q_INVOKABLE void advance();
  Q_INVOKABLE void setHovering(bool hovering);

  // Ticker preferences, read where the ticker is created.
  static bool autoScrollPreference(const PreferencesStore& preferences);
  static bool pauseOnHoverPreference(const PreferencesStore& preferences);

 Q_SIGNALS:
  void speedChanged();
  void geometryChanged();
  void pauseOnHoverChanged();
  void activeChanged();
  void isHoveringChanged();
  void runningChanged();
  void offsetChanged();

 private:
  double elapsed() const;
  // The reference time moves only while the clock of the scroll counts.
  bool advancing() const { return m_active && !m_isHovering; }
  // Keeps the place reached so far and restarts the reference time; called
  // before anything that may stop or start the scroll.
  void rebase();
  void updateRunning(bool wasRunning);
  void setOffset(double offset);

  const Clock& m_clock;
  double m_speed = 35;
  double m_contentWidth = 0;
  double m_availableWidth = 0;
  bool m_pauseOnHover = true;
  bool m_active = true;
  bool m_isHovering = false;
  double m_accumulatedOffset = 0;
  double m_lastUpdate = 0;
  double m_offset = 0;
  QTimer m_stepTimer;
};

}  // namespace kelvra::kit
