#pragma once

#include <memory>

#include <QObject>
#include <QDBusMessage>
#include <QPalette>

namespace kelvra::kit {

// The desktop's light/dark preference.
enum class SystemColorScheme { noPreference, dark, light };

// Where the desktop's colour-scheme setting comes from. Qt 6.4 has no API for
// it, so the Linux source asks the XDG desktop portal; a fake stands in tests.
class ColorSchemeSource : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  virtual SystemColorScheme colorScheme() const = 0;
 Q_SIGNALS:
  void colorSchemeChanged();
};

// org.freedesktop.appearance color-scheme through the portal's Settings
// interface on the session bus: read once (asynchronously) and followed
// through SettingChanged. No bus or no portal: no preference.
class PortalColorSchemeSource final : public ColorSchemeSource {
  Q_OBJECT
 public:
  explicit PortalColorSchemeSource(QObject* parent = nullptr);
  SystemColorScheme colorScheme() const override { return m_scheme; }

  // The portal's number: 1 prefers dark, 2 prefers light, anything else none.
  static SystemColorScheme fromPortalValue(uint value);

 private Q_SLOTS:
  // Takes the whole message: Qt 6.4 refuses to connect D-Bus signals to slots
  // with a QDBusVariant parameter.
  void onSettingChanged(const QDBusMessage& message);

 private:
  void start();
  void apply(SystemColorScheme scheme);
  SystemColorScheme m_scheme = SystemColorScheme::noPreference;
};

class FakeColorSchemeSource final : public ColorSchemeSource {
  Q_OBJECT
 public:
  explicit FakeColorSchemeSource(SystemColorScheme scheme = SystemColorScheme::noPreference,
                                 QObject* parent = nullptr)
      : ColorSchemeSource(parent), m_scheme(scheme) {}
  SystemColorScheme colorScheme() const override { return m_scheme; }
  void set(SystemColorScheme scheme) {
    if (scheme == m_scheme) return;
    m_scheme = scheme;
    Q_EMIT colorSchemeChanged();
  }

 private:
  SystemColorScheme m_scheme;
};

// Dark when the desktop says so; with no preference, when the palette's
// window colour is dark.
bool systemPrefersDark(SystemColorScheme scheme, const QPalette& palette);

}  // namespace kelvra::kit
