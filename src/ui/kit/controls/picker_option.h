#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>

namespace kelvra::kit {

// An entry of the kit's pop-up and segmented pickers: the raw value picking
// it reports (an app ID, "" for all, a level, a stored preference) and the
// title shown.
struct PickerOption {
  Q_GADGET
  QML_VALUE_TYPE(pickerOption)
  Q_PROPERTY(QString value MEMBER value CONSTANT)
  Q_PROPERTY(QString title MEMBER title CONSTANT)

 public:
  QString value;
  QString title;
  bool operator==(const PickerOption&) const = default;
};

}  // namespace kelvra::kit
