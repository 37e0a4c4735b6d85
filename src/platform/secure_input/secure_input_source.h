#pragma once

#include <atomic>
#include <memory>

namespace kelvra::platform {

// Whether typed text must be treated as secret right now (a password field
// has the keyboard focus). Fails closed: whenever the layer cannot tell, it
// answers true. Cheap and callable from any thread, also under a lock.
class SecureInputSource {
 public:
  virtual ~SecureInputSource() = default;
  virtual bool isSecureInputActive() const = 0;
};

class FakeSecureInputSource final : public SecureInputSource {
 public:
  explicit FakeSecureInputSource(bool secure = false) : m_secure(secure) {}
  bool isSecureInputActive() const override { return m_secure.load(); }
  void setSecure(bool secure) { m_secure.store(secure); }

 private:
  std::atomic<bool> m_secure;
};

// The AT-SPI source of the session; when the accessibility bus cannot be
// reached it stays secure.
std::unique_ptr<SecureInputSource> createLinuxSecureInputSource();

}  // namespace kelvra::platform
