#pragma once

#include <QFont>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kelvra::kit {

// The eight shared font tokens, made once per process. `body` and `bodyAlt`,
// and `control` and `detail`, have equal metrics but stay distinct tokens.
class ThemeFont : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QFont screenTitle READ screenTitle CONSTANT)
  Q_PROPERTY(QFont sectionTitle READ sectionTitle CONSTANT)
  Q_PROPERTY(QFont body READ body CONSTANT)
  Q_PROPERTY(QFont bodyAlt READ bodyAlt CONSTANT)
  Q_PROPERTY(QFont control READ control CONSTANT)
  Q_PROPERTY(QFont caption READ caption CONSTANT)
  Q_PROPERTY(QFont captionMedium READ captionMedium CONSTANT)
  Q_PROPERTY(QFont detail READ detail CONSTANT)
  Q_PROPERTY(QString monospaceFamily READ monospaceFamily CONSTANT)

 public:
  using QObject::QObject;

  static QFont screenTitle();
  static QFont sectionTitle();
  static QFont body();
  static QFont bodyAlt();
  static QFont control();
  static QFont caption();
  static QFont captionMedium();
  static QFont detail();
  static QString monospaceFamily();
};

}  // namespace kelvra::kit
