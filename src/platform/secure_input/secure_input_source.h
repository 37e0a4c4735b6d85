#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/change_listeners.h"
#include "platform/secure_input/focus_report_ledger.h"

namespace kelvra::platform {

// Whether password fields can be told from other fields, and if not, why.
// Only `available` tells them apart; in every other state every field counts
// as one.
enum class SecureInputDetection {
  notChecked,          // not asked yet (only input tracking asks), or no answer yet
  available,           // an application has reported the field that has the focus
  noAccessibilityBus,  // no accessibility bus (AT-SPI) in this session
  accessibilityOff,    // the bus runs, but accessibility is off: applications report no focus
  noFocusReported,     // accessibility is on, but no application has reported a focus yet
};

// Whether typed text must be treated as secret. Fails closed: whenever the
// layer cannot tell, it answers true. Nothing is asked of the desktop until
// start(); until then, and until the desktop answers, everything is secure.
// The queries are cheap and callable from any thread, also under a lock.
class SecureInputSource {
 public:
  virtual ~SecureInputSource() = default;
  // Starts following the focus, without waiting for the desktop. Main
  // thread; later calls change nothing.
  virtual void start() = 0;
  // For typing into the front window of process `frontProcessId`: true unless
  // that very process has reported that a field other than a password field
  // has the focus. Without a process id (the window system does not say) the
  // answer is true, as for an application that never reports its focus.
  bool isSecureInputActive(std::optional<std::int32_t> frontProcessId) const {
    return !focusReports().isSafe(frontProcessId);
  }
  virtual SecureInputDetection detection() const = 0;
  // Every focus report in arrival order, for holding typed text until the
  // field it went to is known (see FocusReportLedger).
  virtual const FocusReportLedger& focusReports() const = 0;

  // Something may have moved the focus: a new question to the application
  // that reported it last, which it answers by showing one of the characters
  // typed next in its field (see FocusReportLedger). Callable from any
  // thread, also under a lock: it only posts the question.
  virtual void askWhereFocusWent() = 0;
  // Typing goes on while the latest question has no answer: asks it again
  // unless an answer is on its way.
  virtual void askAgain() = 0;
  // `text` was typed since the latest question.
  virtual void expectTyped(std::string text) = 0;

  // `listener` runs on the main thread whenever detection() changed (the
  // desktop switched accessibility on, the first focus was reported), until
  // its id is removed. Listening changes nothing observed, hence const.
  ChangeListeners::Id addDetectionListener(std::function<void()> listener) const {
    return m_detectionListeners.add(std::move(listener));
  }
  void removeDetectionListener(ChangeListeners::Id id) const { m_detectionListeners.remove(id); }

 protected:
  void notifyDetectionChanged() const { m_detectionListeners.notify(); }

 private:
  mutable ChangeListeners m_detectionListeners;
};

// Answers what it was given, for every process alike (or per process when
// asked to); a focus report can be held unclassified as long as a test likes.
class FakeSecureInputSource final : public SecureInputSource {
 public:
  // `clock` stamps the reports' arrivals.
  explicit FakeSecureInputSource(bool secure = false,
                                 SecureInputDetection detection = SecureInputDetection::available,
                                 bool perProcess = false, const Clock& clock = Clock::system())
      : m_detection(detection), m_reports(perProcess, clock) {
    setSecure(secure);
  }
  void start() override { m_started.store(true); }
  bool isStarted() const { return m_started.load(); }
  SecureInputDetection detection() const override { return m_detection.load(); }
  const FocusReportLedger& focusReports() const override { return m_reports; }
  void askWhereFocusWent() override { m_reports.ask(); }
  void askAgain() override { m_askedAgain.fetch_add(1); }
  void expectTyped(std::string text) override { m_reports.expect(std::move(text)); }
  // The application shows `text` in the field it reported last: the answer
  // to the latest question when `text` was typed since it.
  bool answer(std::string_view text, bool secure, std::optional<std::int32_t> process = std::nullopt) {
    return m_reports.confirm(m_reports.asked(), text, process, secure).has_value();
  }
  int timesAskedAgain() const { return m_askedAgain.load(); }
  // A focus change known at once.
  void setSecure(bool secure, std::optional<std::int32_t> process = std::nullopt) {
    m_reports.classify(m_reports.receive(), process, secure);
  }
  // A focus change whose field is not known yet; classify() it later.
  std::uint64_t reportFocus() { return m_reports.receive(); }
  void classify(std::uint64_t report, bool secure, std::optional<std::int32_t> process = std::nullopt) {
    m_reports.classify(report, process, secure);
  }
  // A new detection, told to the listeners as the live source does.
  void setDetection(SecureInputDetection detection) {
    m_detection.store(detection);
    notifyDetectionChanged();
  }

 private:
  std::atomic<SecureInputDetection> m_detection;
  std::atomic<bool> m_started{false};
  std::atomic<int> m_askedAgain{0};
  FocusReportLedger m_reports;
};

// The AT-SPI source of the session; when the accessibility bus cannot be
// reached it stays secure. Asks nothing of the session bus before start().
std::unique_ptr<SecureInputSource> createLinuxSecureInputSource();

// What this session's accessibility bus says of password fields, asked the
// way a live run asks and waited for at most `timeoutMs` (notChecked when no
// answer came). Blocks the calling thread: for one-off tools such as
// screenshots, never for the application's start.
SecureInputDetection probeLinuxSecureInputDetection(int timeoutMs);

}  // namespace kelvra::platform
