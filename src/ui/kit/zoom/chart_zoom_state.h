#pragma once

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace kelvra::kit {

// Zoom and pan state of a chart, kept for the charts that will need it.
// Main-thread object: release it from elsewhere with deleteLater().
class ChartZoomState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(double scale MEMBER m_scale NOTIFY scaleChanged)
  Q_PROPERTY(double panOffset MEMBER m_panOffset NOTIFY panOffsetChanged)
  Q_PROPERTY(double steadyScale MEMBER m_steadyScale NOTIFY steadyScaleChanged)
  Q_PROPERTY(double steadyPanOffset MEMBER m_steadyPanOffset NOTIFY steadyPanOffsetChanged)
  Q_PROPERTY(bool isHovered MEMBER m_isHovered NOTIFY isHoveredChanged)
  Q_PROPERTY(double cursorDataFraction MEMBER m_cursorDataFraction NOTIFY cursorDataFractionChanged)
  Q_PROPERTY(QVariant monitor MEMBER m_monitor NOTIFY monitorChanged)

 public:
  using QObject::QObject;

 Q_SIGNALS:
  void scaleChanged();
  void panOffsetChanged();
  void steadyScaleChanged();
  void steadyPanOffsetChanged();
  void isHoveredChanged();
  void cursorDataFractionChanged();
  void monitorChanged();

 private:
  double m_scale = 1;
  double m_panOffset = 0;
  double m_steadyScale = 1;
  double m_steadyPanOffset = 0;
  bool m_isHovered = false;
  double m_cursorDataFraction = 0;
  QVariant m_monitor;
};

}  // namespace kelvra::kit
