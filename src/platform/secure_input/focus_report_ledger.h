#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>

#include "base/clock.h"

namespace kelvra::platform {

// How many focus reports have arrived, how many of them still wait for the
// role of the object they name, and when the last one arrived (seconds since
// 1970; 0 before any).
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
class FocusReportLedger {
 public:
  static constexpr std::size_t kKept = 64;

  // `perProcess`: an answer holds only for the process that reported the
  // focus; without, for every process alike (a fake's simplification).
  // `clock` stamps the arrivals; it must outlive the ledger.
  explicit FocusReportLedger(bool perProcess = true, const Clock& clock = Clock::system())
      : m_perProcess(perProcess), m_clock(clock) {}

  // A focus report arrived; returns its number (from 1).
  std::uint64_t receive() {
    const double now = m_clock.secondsSince1970();
    std::lock_guard lock(m_mutex);
    const std::uint64_t number = ++m_received;
    Entry& entry = m_entries[number % kKept];
    // One that was never classified is not kept either: it no longer counts.
    if (entry.number != 0 && !entry.classified) --m_unclassified;
    entry = Entry{number, now, false, true, std::nullopt};
    ++m_unclassified;
    return number;
  }
  // Report `number` named an object of `process` (none: unknown) that is or
  // is not a password field.
  void classify(std::uint64_t number, std::optional<std::int32_t> process, bool secure) {
    std::lock_guard lock(m_mutex);
    Entry& entry = m_entries[number % kKept];
    if (entry.number != number || entry.classified) return;
    entry.classified = true;
    entry.secure = secure;
    entry.process = process;
    --m_unclassified;
  }
  // What has the focus is no longer known (accessibility switched off): a
  // report of its own, classified secure.
  void forget() { classify(receive(), std::nullopt, true); }

  FocusReportCounts counts() const {
    std::lock_guard lock(m_mutex);
    return {m_received, m_unclassified, m_received ? m_entries[m_received % kKept].receivedAt : 0};
  }
  // How many reports had arrived before `time`, as far as the kept ones tell.
  std::uint64_t receivedBefore(double time) const {
    std::lock_guard lock(m_mutex);
    std::uint64_t number = m_received;
    while (number > 0 && m_received - number < kKept && m_entries[number % kKept].receivedAt >= time) --number;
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
    std::optional<std::int32_t> process;
  };

  const bool m_perProcess;
  const Clock& m_clock;
  mutable std::mutex m_mutex;
  std::uint64_t m_received = 0;
  std::uint64_t m_unclassified = 0;
  std::array<Entry, kKept> m_entries{};
};

}  // namespace kelvra::platform
