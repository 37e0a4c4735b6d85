#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>

namespace kelvra::kit {

// A stepper's value after pressing − or + `steps` times (negative: down): the
// value moved by whole steps, then held inside [from, to]. A value that is
// already outside the range (a hand-edited preference) comes back to the
// nearer bound; one that is not a number reads as `from`.
double steppedValue(double value, double stepSize, double from, double to, int steps);

class StepperValue : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  using QObject::QObject;

  Q_INVOKABLE static double stepped(double value, double stepSize, double from, double to,
                                    int steps) {
    return steppedValue(value, stepSize, from, to, steps);
  }
};

}  // namespace kelvra::kit
