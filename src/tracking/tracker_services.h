#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "base/clock.h"

namespace kelvra {

// A copy of the tracker's state taken under its lock.
struct CurrentAppSnapshot {
  std::optional<std::string> bundleID;         // the tracked application identifier
  // When it came to the front, as the wall clock reads now (a step since
  // moves it): where the row goes.
  std::optional<Clock::TimePoint> switchTime;
  bool secureInput = false;
  bool isScreenActive = false;
  // How long the open session has lasted when the copy was taken, as it
  // will be stored: on the clock that never jumps, suspended time left out.
  // A wall-clock step since switchTime is not in it. 0 without a session.
  double elapsedSeconds = 0;
};

// One closed session of at least the minimum length, ready to be stored.
struct RecordedSession {
  std::string appName;
  std::string startText;       // local "yyyy-MM-dd'T'HH:mm:ss"
  double durationSeconds = 0;
  double sourceTimestamp = 0;  // start, seconds since 1970
  std::string deviceId;
  Clock::TimePoint start;
};

// Stores one usage row. Called on the tracker's background queue. Answers
// whether the insert statement completed (an ignored duplicate counts); logs
// its own failures with the tracker's prefix.
class UsageRowWriting {
 public:
  virtual ~UsageRowWriting() = default;
  virtual bool insertUsageRow(const RecordedSession& session) = 0;
  // The end (seconds since 1970) of the latest session of this stream
  // already stored; none when nothing is, or it cannot be read.
  virtual std::optional<double> lastStoredObservationEnd() { return std::nullopt; }
};

// Hands each recorded session to the app-blocking rules. Returns at once and
// never fails to the caller; the block-policy service provides the real one.
class AppBlockingEventDispatching {
 public:
  virtual ~AppBlockingEventDispatching() = default;
  virtual void dispatch(const std::string& applicationId, Clock::TimePoint start, double durationSeconds) = 0;
};

class NullAppBlockingEventDispatcher final : public AppBlockingEventDispatching {
 public:
  void dispatch(const std::string&, Clock::TimePoint, double) override {}
};

// Gives an application seen for the first time in a run a category when it
// has none yet. Called on the background queue; ignores every failure.
class SessionAppCategorizing {
 public:
  virtual ~SessionAppCategorizing() = default;
  virtual void categorizeIfUnmapped(const std::string& applicationId) = 0;
};

}  // namespace kelvra
