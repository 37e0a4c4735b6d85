#pragma once

#include <QTimer>
#include <vector>

#include "platform/notifications/desktop_notifier.h"

namespace kelvra::platform {

// Records every call; answers Notify with the next id (or `failWith`) on
// the next event-loop turn, like the server would, or, with `silent`, keeps
// the completion in `unanswered` for the test to call (a server that hangs).
// Tests emit the signals.
class FakeDesktopNotifier final : public DesktopNotifier {
 public:
  struct Shown {
    quint32 id = 0;
    DesktopNotification notification;
  };

  bool isAvailable() const override { return available; }
  void notify(const DesktopNotification& notification, Completion done) override {
    if (silent) {
      unanswered.push_back(std::move(done));
      return;
    }
    const quint32 id = failWith.isEmpty() ? m_nextId++ : 0;
    if (id != 0) shown.push_back({id, notification});
    QTimer::singleShot(0, this, [id, error = failWith, done = std::move(done)] { done(id, error); });
  }
  void close(quint32 id) override { closed.push_back(id); }

  bool available = true;
  QString failWith;
  bool silent = false;
  std::vector<Completion> unanswered;
  std::vector<Shown> shown;
  std::vector<quint32> closed;

 private:
  quint32 m_nextId = 1;
};

}  // namespace kelvra::platform
