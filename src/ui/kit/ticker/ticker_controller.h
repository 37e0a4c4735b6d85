#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "base/clock.h"

namespace kelvra {
class PreferencesStore;
}

namespace kelvra::kit {

// The state of one insight ticker: where the looping content stands, given the
// time since the last reference point. The view calls advance() once a frame
// while it runs and setHovering() when the pointer enters or leaves.
class TickerController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(double speed READ speed WRITE setSpeed NOTIFY speedChanged)
  Q_PROPERTY(double contentWidth READ contentWidth WRITE setContentWidth NOTIFY geometryChanged)
  Q_PROPERTY(double availableWidth READ availableWidth WRITE setAvailableWidth NOTIFY geometryChanged)
  Q_PROPERTY(bool pauseOnHover READ pauseOnHover WRITE setPauseOnHover NOTIFY pauseOnHoverChanged)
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
  bool isHovering() const { return m_isHovering; }
  bool needsScroll() const;
  bool running() const { return needsScroll() && !m_isHovering; }
  double offset() const { return m_offset; }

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
  void isHoveringChanged();
  void runningChanged();
  void offsetChanged();

 private:
  double elapsed() const;
  void setOffset(double offset);

  const Clock& m_clock;
  double m_speed = 35;
  double m_contentWidth = 0;
  double m_availableWidth = 0;
  bool m_pauseOnHover = true;
  bool m_isHovering = false;
  double m_accumulatedOffset = 0;
  double m_lastUpdate = 0;
  double m_offset = 0;
};

}  // namespace kelvra::kit
