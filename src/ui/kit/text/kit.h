#pragma once

#include <QObject>
#include <QQuickItem>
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
  // Delivers a key press to `item` as though it had been typed there (a
  // list hands a letter typed on a row to its search field). Returns
  // whether the item took it.
  Q_INVOKABLE static bool typeInto(QQuickItem* item, int key, int modifiers, const QString& text);
  // Whether `item` has the keyboard only as a container: a focus scope, no
  // tab stop, whose focused child is gone (a Loader whose editor closed, a
  // list whose row went).
  Q_INVOKABLE static bool isEmptyFocusScope(QQuickItem* item);
};

}  // namespace kelvra::kit
