#pragma once

// Waits that pump the main thread's Qt events. Only for tests that link
// QtCore; the plain helpers of this folder stay Qt-free.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace kelvra::testing {

// Generous, so a loaded machine does not fail a wait that would succeed.
inline constexpr qint64 kDefaultWaitMs = 10000;

// Pumps events until `done` holds; false if it still does not after
// `timeoutMs`.
template <typename Predicate>
bool waitUntil(Predicate&& done, qint64 timeoutMs = kDefaultWaitMs) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeoutMs) return done();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Lets workers run on a busy machine.
    QThread::msleep(1);
  }
  return true;
}

// Pumps events for `milliseconds`, for tests that check nothing more happens.
inline void pumpFor(int milliseconds) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

}  // namespace kelvra::testing
