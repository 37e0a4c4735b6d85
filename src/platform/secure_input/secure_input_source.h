#pragma once

#include <atomic>
#include <memory>

namespace kelvra::platform {

// Whether password fields can be told from other fields at all. Without
// the accessibility bus they cannot, and every field counts as one.
enum class SecureInputDetection { available, unavailable };

// Whether typed text must be treated as secret right now (a password field
// has the keyboard focus). Fails closed: whenever the layer cannot tell, it
// answers true. Cheap and callable from any thread, also under a lock.
class SecureInputSource {
 public:
  virtual ~SecureInputSource() = default;
  virtual bool isSecureInputActive() const = 0;
  virtual SecureInputDetection detection() const = 0;
};

class FakeSecureInputSource final : public SecureInputSource {
 public:
  explicit FakeSecureInputSource(bool secure = false,
                                 SecureInputDetection detection = SecureInputDetection::available)
      : m_secure(secure), m_detection(detection) {}
  bool isSecureInputActive() const override { return m_secure.load(); }
  SecureInputDetection detection() const override { return m_detection; }
  void setSecure(bool secure) { m_secure.store(secure); }

 private:
  std::atomic<bool> m_secure;
  SecureInputDetection m_detection;
};

// The AT-SPI source of the session; when the accessibility bus cannot be
// reached it stays secure.
std::unique_ptr<SecureInputSource> createLinuxSecureInputSource();

}  // namespace kelvra::platform
