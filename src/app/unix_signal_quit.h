#pragma once

#include <QObject>

class QSocketNotifier;

namespace kelvra {

// Turns SIGTERM, SIGINT and SIGHUP into a normal quit of the event loop, so
// a signal runs the same shutdown path as the Quit command (the tracker's
// last session is stored). The handler only writes a byte to a pipe.
class UnixSignalQuit : public QObject {
  Q_OBJECT

 public:
  explicit UnixSignalQuit(QObject* parent = nullptr);
  ~UnixSignalQuit() override;

  // Whether a signal came. One read by an event loop before the
  // application's own runs (start-up) asks for a quit that QCoreApplication
  // ignores: the caller asks again once its loop runs.
  bool quitRequested() const { return m_quitRequested; }

 private:
  QSocketNotifier* m_notifier = nullptr;
  bool m_quitRequested = false;
};

}  // namespace kelvra
