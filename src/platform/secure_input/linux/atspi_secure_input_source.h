#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QThread>

#include <atomic>
#include <mutex>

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
// When the focus may have moved, the object whose focus report came last is
// asked its role, and once that answer is in, a character typed since that
// the object shows (its text-changed insertion) is the application's answer
// to where the focus went: the key went into that very field. Nothing else
// it says counts, since an application may answer for a field it has not yet
// let go of (a busy page behind a browser's own process, keys still queued).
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
  void askWhereFocusWent() override;
  void askAgain() override;
  void expectTyped(std::string text) override { m_reports.expect(std::move(text)); }
  // Connected to the accessibility bus and watching its focus events.
  bool isConnected() const { return m_connected.load(std::memory_order_acquire); }

 Q_SIGNALS:
  // On the main thread, after each focus report has been classified (tests
  // wait on it).
  void focusClassified(bool secure);
  // On the main thread, after an application answered where the focus went.
  void focusAnswered();

 private:
  friend class AtspiFocusWatcher;
  // From the watcher's thread.
  void setDetection(SecureInputDetection detection);

  QDBusConnection m_sessionBus;
  FocusReportLedger m_reports;
  std::atomic<SecureInputDetection> m_detection{SecureInputDetection::notChecked};
  std::atomic<bool> m_connected{false};
  QThread m_thread;
  // Questions are posted to the watcher from any thread.
  std::mutex m_watcherMutex;
  AtspiFocusWatcher* m_watcher = nullptr;  // lives on m_thread
};

}  // namespace kelvra::platform
