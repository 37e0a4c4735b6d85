#pragma once

#include <QDBusConnection>
#include <QObject>

#include <atomic>
#include <cstdint>

#include "platform/secure_input/secure_input_source.h"

class QDBusMessage;

namespace kelvra::platform {

// Follows the keyboard focus through AT-SPI focus events and asks each newly
// focused object for its role: a password field makes input secure, any other
// role makes it not secure. Before the first answer, after a failed query and
// without an accessibility bus it reports secure.
class AtspiSecureInputSource final : public QObject, public SecureInputSource {
  Q_OBJECT
 public:
  // `sessionBus` is asked for the accessibility bus (org.a11y.Bus).
  explicit AtspiSecureInputSource(QDBusConnection sessionBus, QObject* parent = nullptr);
  ~AtspiSecureInputSource() override;

  bool isSecureInputActive() const override { return m_secure.load(std::memory_order_acquire); }
  SecureInputDetection detection() const override {
    return m_connected ? SecureInputDetection::available : SecureInputDetection::unavailable;
  }
  bool isConnected() const { return m_connected; }

 Q_SIGNALS:
  // After every focus change has been classified (tests wait on it).
  void focusClassified(bool secure);

 private Q_SLOTS:
  void onStateChanged(const QDBusMessage& message);

 private:
  void classify(const QString& service, const QString& path, uint64_t generation);

  QDBusConnection m_bus;
  QString m_connectionName;
  bool m_connected = false;
  uint64_t m_generation = 0;
  std::atomic<bool> m_secure{true};
};

}  // namespace kelvra::platform
