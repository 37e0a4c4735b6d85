#pragma once

#include <QtQml/qqmlregistration.h>

#include <QList>
#include <QMetaType>
#include <QString>

#include "ui/kit/controls/picker_option.h"

namespace kelvra {

// A screen of the heat map's screen picker: its ID and "Screen 1", "Screen 2"...
struct ScreenPickerOption {
  Q_GADGET
  QML_VALUE_TYPE(screenPickerOption)
  Q_PROPERTY(int value MEMBER value CONSTANT)
  Q_PROPERTY(QString title MEMBER title CONSTANT)

 public:
  int value = 0;
  QString title;
  bool operator==(const ScreenPickerOption&) const = default;
};

}  // namespace kelvra
