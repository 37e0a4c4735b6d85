#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/clock.h"

namespace kelvra::platform {

// How many focus reports have arrived, how many of them still wait for the
// role of the object they name, and when the last one arrived (seconds on
// the clock that never jumps, Clock::bootSeconds(); 0 before any).
struct FocusReportCounts {
  std::uint64_t received = 0;
  std::uint64_t unclassified = 0;
  double lastReceivedAt = 0;
};

// The keyboard focus as the accessibility layer reported it, one numbered
// entry per report in the order they arrived, stamped when it arrived. A
// report is classified later, once its object's role is known, so a reader
// can tell "not known yet" from "known". Keeps the last kKept reports; older
// ones count as unknown. Thread-safe; its lock is never held while anything
// else is called.
//
// Beside the reports it keeps the question the recorder asks whenever the
// focus may have moved (a key that types no text, a click, a switch of
// window): where did it go? An application answers it only by showing, in
// the field it reported last, a character typed after the question; that
// answer (confirm()) is entered as a report of that field, arriving then. A
// question has one answer; one to an older question counts for nothing.
class FocusReportLedger {
 public:
  static constexpr std::size_t kKept = 64;
  // Characters typed since the latest question that an answer may show.
  static constexpr std::size_t kExpectedKept = 32;

  // `perProcess`: an answer holds only for the process that reported the
  // focus; without, for every process alike (a fake's simplification).
  // `clock` stamps the arrivals; it must outlive the ledger.
  explicit FocusReportLedger(bool perProcess = true, const Clock& clock = Clock::system())
      : m_perProcess(perProcess), m_clock(clock) {}

  // A focus report arrived; returns its number (from 1).
  std::uint64_t receive() {
    const double now = m_clock.bootSeconds();
    std::lock_guard lock(m_mutex);
    return receiveLocked(now, false);
  }
  // Report `number` named an object of `process` (none: unknown) that is or
  // is not a password field.
  void classify(std::uint64_t number, std::optional<std::int32_t> process, bool secure) {
    std::lock_guard lock(m_mutex);
    classifyLocked(number, process, secure);
  }
  // What has the focus is no longer known (accessibility switched off): a
  // report of its own, classified secure.
  void forget() { classify(receive(), std::nullopt, true); }

  // The focus may have moved: a new question, which forgets what was typed
  // for the previous one. Returns its number (from 1).
  std::uint64_t ask() {
    std::lock_guard lock(m_mutex);
    m_expected.clear();
    return ++m_asked;
  }
  std::uint64_t asked() const {
    std::lock_guard lock(m_mutex);
    return m_asked;
  }
  // `text` was typed since the latest question.
  void expect(std::string text) {
    std::lock_guard lock(m_mutex);
    if (m_expected.size() == kExpectedKept) m_expected.pop_front();
    m_expected.push_back(std::move(text));
  }
  // `process` showed `text` in its field that had the focus when it was
  // asked `question`, and that field is or is not a password field. When
  // `question` is still the latest and `text` was typed since it, the answer
  // is entered as a classified report and its number returned.
  std::optional<std::uint64_t> confirm(std::uint64_t question, std::string_view text,
                                       std::optional<std::int32_t> process, bool secure) {
    const double now = m_clock.bootSeconds();
    std::lock_guard lock(m_mutex);
    if (question != m_asked || question == m_answered) return std::nullopt;
    bool typed = false;
    for (const auto& expected : m_expected) typed = typed || expected == text;
    if (!typed) return std::nullopt;
    m_answered = question;  // one answer a question
    const std::uint64_t number = receiveLocked(now, true);
    classifyLocked(number, process, secure);
    return number;
  }

  FocusReportCounts counts() const {
    std::lock_guard lock(m_mutex);
    return {m_received, m_unclassified, m_received ? m_entries[m_received % kKept].receivedAt : 0};
  }
  // How many reports had arrived before `time` (on the clock of counts()),
  // as far as the kept ones tell. Answers are never taken back: one that
  // came after `time` ends the count there.
  std::uint64_t receivedBefore(double time) const {
    std::lock_guard lock(m_mutex);
    std::uint64_t number = m_received;
    while (number > 0 && m_received - number < kKept && m_entries[number % kKept].receivedAt >= time &&
           !m_entries[number % kKept].answer) {
      --number;
    }
    return number;
  }

  // Whether typing into `process` was safe under every report numbered after
  // `after`, and under the latest one: each classified, no password field,
  // of that process. Without a process, before any report, or when one of
  // them is no longer kept, false.
  bool isSafeSince(std::uint64_t after, std::optional<std::int32_t> process) const {
    std::lock_guard lock(m_mutex);
    if (m_received == 0 || (m_perProcess && !process)) return false;
    const std::uint64_t first = after < m_received ? after + 1 : m_received;
    if (m_received - first >= kKept) return false;
    for (std::uint64_t number = first; number <= m_received; ++number) {
      const Entry& entry = m_entries[number % kKept];
      if (!entry.classified || entry.secure) return false;
      if (m_perProcess && entry.process != process) return false;
    }
    return true;
  }
  bool isSafe(std::optional<std::int32_t> process) const { return isSafeSince(UINT64_MAX, process); }

 private:
  struct Entry {
    std::uint64_t number = 0;
    double receivedAt = 0;
    bool classified = false;
    bool secure = true;
    bool answer = false;
    std::optional<std::int32_t> process;
  };

  std::uint64_t receiveLocked(double now, bool answer) {
    const std::uint64_t number = ++m_received;
    Entry& entry = m_entries[number % kKept];
    // One that was never classified is not kept either: it no longer counts.
    if (entry.number != 0 && !entry.classified) --m_unclassified;
    entry = Entry{number, now, false, true, answer, std::nullopt};
    ++m_unclassified;
    return number;
  }
  void classifyLocked(std::uint64_t number, std::optional<std::int32_t> process, bool secure) {
    Entry& entry = m_entries[number % kKept];
    if (entry.number != number || entry.classified) return;
    entry.classified = true;
    entry.secure = secure;
    entry.process = process;
    --m_unclassified;
  }

  const bool m_perProcess;
  const Clock& m_clock;
  mutable std::mutex m_mutex;
  std::uint64_t m_received = 0;
  std::uint64_t m_unclassified = 0;
  std::array<Entry, kKept> m_entries{};
  std::uint64_t m_asked = 0;
  std::uint64_t m_answered = 0;
  std::deque<std::string> m_expected;
};

}  // namespace kelvra::platform
