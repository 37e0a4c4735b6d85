#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/change_listeners.h"
#include "platform/input_capture/input_capture_source.h"
#include "platform/secure_input/secure_input_source.h"

namespace kelvra {

// What the input tracking settings ask of the live input services: the
// tracker, the aggregator and the pruner as one switch, the tracker's levels,
// pause and deletion, and whether capture is possible and running. Main
// thread only; nothing here waits for the database.
class InputTrackingControlling {
 public:
  // "" after a deletion that worked, else the text to show.
  using DeletionDone = std::function<void(const std::string& error)>;

  virtual ~InputTrackingControlling() = default;
  // Starts the tracker, then the aggregator, then the pruner.
  virtual void start() = 0;
  // Stops capture (the tracker and the aggregator); what is buffered is
  // written afterwards on the input queue, never on the calling thread. The
  // pruner keeps the retention while capture is off.
  virtual void stop() = 0;
  // The tracker takes the stored levels, exclusions and pause again.
  virtual void reloadSettings() = 0;
  virtual void pause(double seconds) = 0;
  virtual void resume() = 0;
  // Drops the events not yet written, then empties input-tracking.db off the
  // main thread; `done` runs on the main thread afterwards.
  virtual void deleteAllData(DeletionDone done) = 0;
  // Answers on the main thread whether any input is stored, off the main
  // thread meanwhile.
  virtual void checkStoredData(std::function<void(bool hasData)> done) = 0;
  virtual platform::InputCaptureAvailability availability() const = 0;
  virtual platform::InputMonitoringPermission permission() const = 0;
  // Whether password fields can be told apart, and if not why; when not,
  // typed text is never stored (every field counts as one).
  virtual platform::SecureInputDetection secureInputDetection() const = 0;
  // Capture runs (started, and the display server allowed it).
  virtual bool isRunning() const = 0;

  // `listener` runs on the main thread whenever secureInputDetection()
  // changed by itself (the desktop switched accessibility on, an application
  // reported its focus), until its id is removed.
  ChangeListeners::Id addChangeListener(std::function<void()> listener) const {
    return m_changeListeners.add(std::move(listener));
  }
  void removeChangeListener(ChangeListeners::Id id) const { m_changeListeners.remove(id); }

 protected:
  void notifyChanged() const { m_changeListeners.notify(); }

 private:
  mutable ChangeListeners m_changeListeners;
};

// Records what it is asked and answers with the availability it was given.
// Tests use it, and so do screenshot runs, which must not capture anything.
class FakeInputTrackingControl final : public InputTrackingControlling {
 public:
  explicit FakeInputTrackingControl(platform::InputCaptureAvailability availability =
                                        platform::InputCaptureAvailability::available)
      : m_availability(availability) {}

  void start() override {
    calls.push_back("start");
    m_running = m_availability == platform::InputCaptureAvailability::available && !refusesCapture;
  }
  void stop() override {
    calls.push_back("stop");
    m_running = false;
  }
  void reloadSettings() override { calls.push_back("reload"); }
  void pause(double seconds) override {
    calls.push_back("pause " + std::to_string(static_cast<int>(seconds)));
  }
  void resume() override { calls.push_back("resume"); }
  void deleteAllData(DeletionDone done) override {
    calls.push_back("delete");
    pendingDeletions.push_back(std::move(done));
  }
  void checkStoredData(std::function<void(bool hasData)> done) override {
    ++storedDataChecks;  // a question, not one of the commands in `calls`
    if (done) done(storedData);
  }
  platform::InputCaptureAvailability availability() const override { return m_availability; }
  platform::InputMonitoringPermission permission() const override {
    return m_availability == platform::InputCaptureAvailability::waylandSession
               ? platform::InputMonitoringPermission::unavailable
               : platform::InputMonitoringPermission::granted;
  }
  platform::SecureInputDetection secureInputDetection() const override { return secureDetection; }
  bool isRunning() const override { return m_running; }
  // A new detection, told to the listeners as the live control does.
  void setSecureDetection(platform::SecureInputDetection detection) {
    secureDetection = detection;
    notifyChanged();
  }

  // Answers the oldest deletion still waiting.
  void finishDeletion(const std::string& error = {}) {
    if (pendingDeletions.empty()) return;
    auto done = std::move(pendingDeletions.front());
    pendingDeletions.erase(pendingDeletions.begin());
    if (done) done(error);
  }

  std::vector<std::string> calls;
  std::vector<DeletionDone> pendingDeletions;
  bool refusesCapture = false;  // the X server refuses, as start() may find
  bool storedData = false;      // what checkStoredData answers
  int storedDataChecks = 0;
  platform::SecureInputDetection secureDetection = platform::SecureInputDetection::available;

 private:
  platform::InputCaptureAvailability m_availability;
  bool m_running = false;
};

}  // namespace kelvra
