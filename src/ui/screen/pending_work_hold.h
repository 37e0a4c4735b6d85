#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "ui/screen/screen_context.h"

namespace kelvra {

// Counts as the context's pending work while `held` is true: work of QML
// that goes through no load runner (a screen being built a slice at a time),
// which screenshots and the self-test must wait for. Main thread.
class PendingWorkHold : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(kelvra::ScreenContext* context READ context WRITE setContext NOTIFY contextChanged)
  Q_PROPERTY(bool held READ held WRITE setHeld NOTIFY heldChanged)

 public:
  explicit PendingWorkHold(QObject* parent = nullptr);

  ScreenContext* context() const { return m_context; }
  void setContext(ScreenContext* context);
  bool held() const { return m_held; }
  void setHeld(bool held);

 Q_SIGNALS:
  void contextChanged();
  void heldChanged();

 private:
  void update();

  QPointer<ScreenContext> m_context;
  bool m_held = false;
  ScreenContext::PendingWork m_work;
};

}  // namespace kelvra
