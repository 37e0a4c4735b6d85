#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QThread>

#include <atomic>

#include "platform/secure_input/secure_input_source.h"

namespace kelvra::platform {

class AtspiFocusWatcher;

// Follows the keyboard focus through AT-SPI focus events: for each newly
// focused object it asks the object's role and which process sent the event.
// Typing counts as not secure only in the process whose report came last,
// and only while the focused object is no password field; before the first
// answer, after a failed query, in any other process and without an
// accessibility bus it counts as secure.
//
// Everything runs on a thread of its own, from asking the session bus for
// the accessibility bus on: a focus change is numbered the moment it arrives
// and classified however busy the main thread is, and nothing waits on a
// launcher that never answers. Nothing is asked before start().
//
// detection() follows the desktop's accessibility switch (org.a11y.Status on
// the session bus) until the first focus is reported; its listeners run on
// the main thread.
class AtspiSecureInputSource final : public QObject, public SecureInputSource {
  Q_OBJECT
 public:
  // `sessionBus` is asked for the accessibility bus (org.a11y.Bus).
  explicit AtspiSecureInputSource(QDBusConnection sessionBus, QObject* parent = nullptr);
  ~AtspiSecureInputSource() override;

  void start() override;
  SecureInputDetection detection() const override { return m_detection.load(std::memory_order_acquire); }
  const FocusReportLedger& focusReports() const override { return m_reports; }
  // Connected to the accessibility bus and watching its focus events.
  bool isConnected() const { return m_connected.load(std::memory_order_acquire); }

 Q_SIGNALS:
  // On the main thread, after each focus report has been classified (tests
  // wait on it).
  void focusClassified(bool secure);

 private:
  friend class AtspiFocusWatcher;
  // From the watcher's thread.
  void setDetection(SecureInputDetection detection);

  QDBusConnection m_sessionBus;
  FocusReportLedger m_reports;
  std::atomic<SecureInputDetection> m_detection{SecureInputDetection::notChecked};
  std::atomic<bool> m_connected{false};
  QThread m_thread;
  AtspiFocusWatcher* m_watcher = nullptr;  // lives on m_thread
};

}  // namespace kelvra::platform
