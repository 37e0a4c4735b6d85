#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "base/change_listeners.h"

namespace kelvra::platform {

// Whether password fields can be told from other fields, and if not, why.
// Only `available` tells them apart; in every other state every field counts
// as one.
enum class SecureInputDetection {
  available,           // an application has reported the field that has the focus
  noAccessibilityBus,  // no accessibility bus (AT-SPI) in this session
  accessibilityOff,    // the bus runs, but accessibility is off: applications report no focus
  noFocusReported,     // accessibility is on, but no application has reported a focus yet
};

// Whether typed text must be treated as secret right now. Fails closed:
// whenever the layer cannot tell, it answers true. Cheap and callable from
// any thread, also under a lock.
class SecureInputSource {
 public:
  virtual ~SecureInputSource() = default;
  // For typing into the front window of process `frontProcessId`: true unless
  // that very process has reported that a field other than a password field
  // has the focus. Without a process id (the window system does not say) the
  // answer is true, as for an application that never reports its focus.
  virtual bool isSecureInputActive(std::optional<std::int32_t> frontProcessId) const = 0;
  virtual SecureInputDetection detection() const = 0;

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

// Answers what it was given, for every process alike.
class FakeSecureInputSource final : public SecureInputSource {
 public:
  explicit FakeSecureInputSource(bool secure = false,
                                 SecureInputDetection detection = SecureInputDetection::available)
      : m_secure(secure), m_detection(detection) {}
  bool isSecureInputActive(std::optional<std::int32_t> frontProcessId) const override {
    m_lastProcessAsked.store(frontProcessId.value_or(-1));
    return m_secure.load();
  }
  SecureInputDetection detection() const override { return m_detection.load(); }
  void setSecure(bool secure) { m_secure.store(secure); }
  // A new detection, told to the listeners as the live source does.
  void setDetection(SecureInputDetection detection) {
    m_detection.store(detection);
    notifyDetectionChanged();
  }
  // The process the last question was about; -1 for none.
  std::int32_t lastProcessAsked() const { return m_lastProcessAsked.load(); }

 private:
  std::atomic<bool> m_secure;
  std::atomic<SecureInputDetection> m_detection;
  mutable std::atomic<std::int32_t> m_lastProcessAsked{-1};
};

// The AT-SPI source of the session; when the accessibility bus cannot be
// reached it stays secure.
std::unique_ptr<SecureInputSource> createLinuxSecureInputSource();

}  // namespace kelvra::platform
