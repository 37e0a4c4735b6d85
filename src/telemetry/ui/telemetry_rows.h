#pragma once

#include <QtQml/qqmlregistration.h>

#include <QList>
#include <QMetaType>
#include <QString>

namespace kelvra {

// A labelled line of the telemetry screens' status cards. The tone names the
// value's colour: "positive", "warning" or "tertiary".
struct PaddoxStatusRow {
  Q_GADGET
  QML_VALUE_TYPE(paddoxStatusRow)
  Q_PROPERTY(QString label MEMBER label CONSTANT)
  Q_PROPERTY(QString value MEMBER value CONSTANT)
  Q_PROPERTY(QString tone MEMBER tone CONSTANT)

 public:
  QString label;
  QString value;
  QString tone;
  bool operator==(const PaddoxStatusRow&) const = default;
};

// One repository of the dashboard's work-time card: its bar is `fraction`
// of the largest repository's.
struct PaddoxRepoRow {
  Q_GADGET
  QML_VALUE_TYPE(paddoxRepoRow)
  Q_PROPERTY(QString name MEMBER name CONSTANT)
  Q_PROPERTY(QString durationText MEMBER durationText CONSTANT)
  Q_PROPERTY(QString countText MEMBER countText CONSTANT)
  Q_PROPERTY(double fraction MEMBER fraction CONSTANT)

 public:
  QString name;
  QString durationText;
  QString countText;
  double fraction = 0;
  bool operator==(const PaddoxRepoRow&) const = default;
};

}  // namespace kelvra
