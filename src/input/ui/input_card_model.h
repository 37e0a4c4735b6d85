#pragma once

#include <QtQml/qqmlparserstatus.h>
#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <string>

#include "store/models.h"
#include "ui/screen/screen_context.h"
#include "ui/screen/screen_load_runner.h"

namespace kelvra {

// What the three input cards share: the context, one load lane in the
// screen(input) scope, and a load again whenever the range, the refresh
// token or the environment on show changes. Loads start once the card is
// complete (QML) or started (tests). A reload keeps what is shown; the card
// shows its progress indicator only until its first result, and the
// application's data refresh reloads without the busy mark and keeps an
// error shown until its own result replaces it.
class InputCardModel : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ANONYMOUS
  Q_PROPERTY(kelvra::ScreenContext* context READ context WRITE setContext NOTIFY contextChanged)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
  // The load under way is the application's data refresh.
  Q_PROPERTY(bool isRefreshing READ isRefreshing NOTIFY isLoadingChanged)
  Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)

 public:
  InputCardModel(std::string traceLabel, QObject* parent);

  ScreenContext* context() const { return m_context; }
  void setContext(ScreenContext* context);
  bool isLoading() const { return m_runner && m_runner->isLoading(); }
  bool isRefreshing() const { return m_refreshing && isLoading(); }
  QString errorMessage() const { return m_errorMessage; }

  void classBegin() override {}
  void componentComplete() override { start(); }
  // Begins loading (QML does it when the card is complete).
  void start();

 Q_SIGNALS:
  void contextChanged();
  void isLoadingChanged();
  void errorMessageChanged();

 protected:
  // Requests the card's load(s) through runner(); called on every trigger.
  // Clears the error first unless loadingForRefresh(); a success clears it.
  virtual void load() = 0;
  // The load being asked for is the application's data refresh.
  bool loadingForRefresh() const { return m_refreshing; }
  void requestLoad(bool dataRefresh = false);
  ScreenLoadRunner* runner() const { return m_runner; }
  Date rangeStart() const;
  Date rangeEnd() const;
  void setErrorMessage(const QString& message);
  bool isStarted() const { return m_started; }

 private:
  struct FilterKey {
    Date start{};
    Date end{};
    qint64 refreshToken = 0;
    friend bool operator==(const FilterKey&, const FilterKey&) = default;
  };
  FilterKey currentFilterKey() const;
  void filterMayHaveChanged();


  std::string m_traceLabel;
  QPointer<ScreenContext> m_context;
  ScreenLoadRunner* m_runner = nullptr;
  QString m_errorMessage;
  FilterKey m_loadedFilter;
  bool m_started = false;
  bool m_refreshing = false;
};

}  // namespace kelvra
