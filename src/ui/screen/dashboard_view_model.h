#pragma once

#include <QtQml/qqmlparserstatus.h>
#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <exception>

#include "ui/kit/error/data_load_error.h"
#include "ui/screen/screen_context.h"

namespace kelvra {

// What the four dashboard view models share: the screen context they are
// given, the load key that starts a load (the range as shown, the
// granularity and the refresh token, plus what a screen adds), the error view
// of a failed load and the display names of apps.
//
// A load starts when the view is complete and whenever the key changes or
// the environment on show switches; other filter changes are picked up by
// the next load. Main thread only.
class DashboardViewModel : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ANONYMOUS
  Q_PROPERTY(kelvra::ScreenContext* context READ context WRITE setContext NOTIFY contextChanged)
  // The failed load's error for DataLoadErrorView; null while none.
  Q_PROPERTY(kelvra::kit::DataLoadError* loadError READ loadError NOTIFY loadErrorChanged)

 public:
  explicit DashboardViewModel(QObject* parent = nullptr);

  ScreenContext* context() const { return m_context; }
  void setContext(ScreenContext* context);
  kit::DataLoadError* loadError() const { return m_loadError; }

  void classBegin() override {}
  void componentComplete() override;

  // The screen's part of its load key is compared as text.
  QString loadKey() const;

 Q_SIGNALS:
  void contextChanged();
  void loadErrorChanged();
  // App names may read differently: another display mode, or names learnt.
  void displayNamesChanged();

 protected:
  // Starts a load of everything the key covers.
  virtual void load() = 0;
  // What the screen adds to the key (the details' app and limit).
  virtual QString screenKey() const { return {}; }
  // Loads when the key differs from the last load's.
  void reloadIfKeyChanged();

  void setLoadError(std::exception_ptr error);
  void clearLoadError();

  // The name an app is shown under (short or full, as the user chose).
  QString shownName(const QString& rawName) const;
  void prefetchIcons(const QStringList& names, int limit, int size) const;

 private:
  void start();

  QPointer<ScreenContext> m_context;
  kit::DataLoadError* m_loadError = nullptr;
  QString m_lastKey;
  bool m_complete = false;
  bool m_started = false;
};

}  // namespace kelvra
