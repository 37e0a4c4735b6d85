#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <atomic>
#include <cstdint>
#include <optional>

#include "platform/secure_input/secure_input_source.h"

class QDBusMessage;

namespace kelvra::platform {

// Follows the keyboard focus through AT-SPI focus events: for each newly
// focused object it asks the object's role and which process sent the event.
// Typing counts as not secure only in the process whose report came last,
// and only while the focused object is no password field; before the first
// answer, after a failed query, in any other process and without an
// accessibility bus it counts as secure.
//
// detection() follows the desktop's accessibility switch (org.a11y.Status on
// the session bus) until the first focus is reported.
class AtspiSecureInputSource final : public QObject, public SecureInputSource {
  Q_OBJECT
 public:
  // `sessionBus` is asked for the accessibility bus (org.a11y.Bus).
  explicit AtspiSecureInputSource(QDBusConnection sessionBus, QObject* parent = nullptr);
  ~AtspiSecureInputSource() override;

  bool isSecureInputActive(std::optional<std::int32_t> frontProcessId) const override;
  SecureInputDetection detection() const override { return m_detection.load(std::memory_order_acquire); }
  bool isConnected() const { return m_connected; }

 Q_SIGNALS:
  // After every focus change has been classified (tests wait on it).
  void focusClassified(bool secure);

 private Q_SLOTS:
  void onStateChanged(const QDBusMessage& message);
  void onStatusChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

 private:
  void readStatus(QDBusConnection& sessionBus);
  void applyStatus(const QVariantMap& properties);
  void classify(const QString& service, const QString& path, uint64_t generation);
  void updateDetection();

  QDBusConnection m_bus;
  QString m_connectionName;
  bool m_connected = false;
  bool m_isEnabled = false;
  bool m_screenReaderEnabled = false;
  bool m_focusReported = false;
  uint64_t m_generation = 0;
  // The process behind each sender seen on the accessibility bus.
  QHash<QString, std::int32_t> m_processOf;
  // The last classified focus: kKnown, the secure bit and the process id.
  std::atomic<uint64_t> m_focus{0};
  std::atomic<SecureInputDetection> m_detection{SecureInputDetection::noAccessibilityBus};
};

}  // namespace kelvra::platform
