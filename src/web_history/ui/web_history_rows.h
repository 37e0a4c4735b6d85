#pragma once

#include <QtQml/qqmlregistration.h>

#include <QList>
#include <QMetaType>
#include <QString>

namespace kelvra::web_history {

// A tab of the web-history screen: its index (WebHistoryViewModel::Tab),
// title and symbol.
struct WebHistoryTabItem {
  Q_GADGET
  QML_VALUE_TYPE(webHistoryTab)
  Q_PROPERTY(int tab MEMBER tab CONSTANT)
  Q_PROPERTY(QString title MEMBER title CONSTANT)
  Q_PROPERTY(QString symbol MEMBER symbol CONSTANT)

 public:
  int tab = 0;
  QString title;
  QString symbol;
  bool operator==(const WebHistoryTabItem&) const = default;
};

// A browser the screen offers: the source's raw value ("All", "Firefox"),
// its shown name and symbol.
struct BrowserChip {
  Q_GADGET
  QML_VALUE_TYPE(browserChip)
  Q_PROPERTY(QString source MEMBER source CONSTANT)
  Q_PROPERTY(QString title MEMBER title CONSTANT)
  Q_PROPERTY(QString symbol MEMBER symbol CONSTANT)

 public:
  QString source;
  QString title;
  QString symbol;
  bool operator==(const BrowserChip&) const = default;
};

}  // namespace kelvra::web_history
