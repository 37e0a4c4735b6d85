#pragma once

#include <QtQml/qqmlparserstatus.h>
#include <QtQml/qqmlregistration.h>

#include <QFont>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include "ui/kit/charts/chart_element_model.h"
#include "ui/kit/charts/chart_layout.h"
#include "ui/kit/charts/charts.h"

namespace kelvra::kit {

// Where the labels of a category, date or hour axis go along a plot `length`
// long that starts `offset` into the axis item. Every k-th label is kept so
// that they never touch (k at least `stride`), each is held inside
// 0...extent, and one that would still touch its neighbour is dropped.
class AxisLabelLayout : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ELEMENT
  Q_PROPERTY(kelvra::kit::Charts::AxisSlots slots MEMBER m_slots NOTIFY inputsChanged)
  Q_PROPERTY(QStringList labels MEMBER m_labels NOTIFY inputsChanged)
  // The data value of each label when the slots are Values.
  Q_PROPERTY(QVariant values READ values WRITE setValues NOTIFY inputsChanged)
  // Hours to label with their compact texts ("12a", "6a" ...), as Values.
  Q_PROPERTY(QVariant hourMarks READ hourMarks WRITE setHourMarks NOTIFY inputsChanged)
  Q_PROPERTY(double domainMin MEMBER m_domainMin NOTIFY inputsChanged)
  Q_PROPERTY(double domainMax MEMBER m_domainMax NOTIFY inputsChanged)
  Q_PROPERTY(double length MEMBER m_length NOTIFY inputsChanged)
  Q_PROPERTY(double offset MEMBER m_offset NOTIFY inputsChanged)
  // The axis item's width; labels stay inside it (0: no limit).
  Q_PROPERTY(double extent MEMBER m_extent NOTIFY inputsChanged)
  Q_PROPERTY(int stride MEMBER m_stride NOTIFY inputsChanged)
  Q_PROPERTY(QFont font MEMBER m_font NOTIFY inputsChanged)
  Q_PROPERTY(double gap MEMBER m_gap NOTIFY inputsChanged)
  Q_PROPERTY(kelvra::kit::ChartElementModel* marks READ marks CONSTANT)
  Q_PROPERTY(double labelHeight READ labelHeight NOTIFY labelHeightChanged)

 public:
  explicit AxisLabelLayout(QObject* parent = nullptr);

  QVariant values() const { return QVariant::fromValue(m_values); }
  void setValues(const QVariant& value) {
    if (assignNumbers(m_values, value)) Q_EMIT inputsChanged();
  }
  QVariant hourMarks() const { return QVariant::fromValue(m_hourMarks); }
  void setHourMarks(const QVariant& value) {
    if (assignNumbers(m_hourMarks, value)) Q_EMIT inputsChanged();
  }

  ChartElementModel* marks() { return &m_marks; }
  double labelHeight() const { return m_labelHeight; }

  void classBegin() override {}
  void componentComplete() override;

 Q_SIGNALS:
  void inputsChanged();
  void labelHeightChanged();

 private:
  void relayout();

  Charts::AxisSlots m_slots = Charts::Bands;
  QStringList m_labels;
  QList<double> m_values;
  QList<double> m_hourMarks;
  double m_domainMin = 0;
  double m_domainMax = 0;
  double m_length = 0;
  double m_offset = 0;
  double m_extent = 0;
  int m_stride = 1;
  QFont m_font;
  double m_gap = 6;
  double m_labelHeight = 0;
  bool m_complete = false;
  ChartElementModel m_marks;
};

}  // namespace kelvra::kit
