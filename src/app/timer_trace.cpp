#include "app/timer_trace.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include "base/log.h"

namespace kelvra {

std::unique_ptr<TimerTrace> TimerTrace::installIfRequested(QCoreApplication& app) {
  if (qEnvironmentVariableIsEmpty("KELVRA_TIMER_TRACE")) return nullptr;
  auto trace = std::make_unique<TimerTrace>();
  app.installEventFilter(trace.get());
  return trace;
}

QString TimerTrace::describe(QObject* receiver) {
  QString text = QString::fromUtf8(receiver->metaObject()->className());
  QString name = receiver->objectName();
  if (name.isEmpty() && receiver->parent()) {
    name = QStringLiteral("in ") + QString::fromUtf8(receiver->parent()->metaObject()->className());
  }
  if (!name.isEmpty()) text += QLatin1Char('(') + name + QLatin1Char(')');
  const auto* timer = qobject_cast<QTimer*>(receiver);
  return text + QStringLiteral(" interval=") +
         (timer ? QString::number(timer->interval()) + QStringLiteral("ms") : QStringLiteral("?"));
}

bool TimerTrace::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Timer)
    logLine("TimerTrace", describe(watched).toStdString(), LogLevel::Debug);
  return false;
}

}  // namespace kelvra
