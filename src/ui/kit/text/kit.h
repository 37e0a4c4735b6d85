#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace kelvra::kit {

// Small helpers for the views: texts and fixed metrics.
class Kit : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QStringList symbolNames READ symbolNames CONSTANT)

 public:
  using QObject::QObject;

  Q_INVOKABLE static QString formatDurationShort(double seconds);
  Q_INVOKABLE static QString numberedSectionTitle(int number, const QString& title);
  // Placeholder bar heights: a fixed pattern of ten that repeats.
  Q_INVOKABLE static int skeletonBarHeight(int index);
  Q_INVOKABLE static bool insightTickerAutoScroll();
  static QStringList symbolNames();
};

}  // namespace kelvra::kit
