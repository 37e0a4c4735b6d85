#pragma once

#include <QtQml/qqmlregistration.h>

#include <QList>
#include <QMetaType>
#include <QString>

namespace kelvra {

// An entry of the input screens' pop-up pickers: the raw value picking it
// reports (an app ID, "" for all apps, a level) and the title shown.
struct InputPickerOption {
  Q_GADGET
  QML_VALUE_TYPE(inputPickerOption)
  Q_PROPERTY(QString value MEMBER value CONSTANT)
  Q_PROPERTY(QString title MEMBER title CONSTANT)

 public:
  QString value;
  QString title;
  bool operator==(const InputPickerOption&) const = default;
};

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
