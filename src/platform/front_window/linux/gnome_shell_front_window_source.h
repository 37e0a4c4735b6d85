#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include "platform/front_window/front_window_source.h"

class QDBusMessage;
class QDBusPendingCallWatcher;

namespace kelvra::platform {

// D-Bus names of the GNOME Shell extension of ours (gnome_shell_extension/).
namespace gnome_shell {
inline constexpr const char* kService = "org.gnome.Shell";
inline constexpr const char* kPath = "/io/kelvra/FrontWindow/GnomeShell";
inline constexpr const char* kInterface = "io.kelvra.FrontWindow.GnomeShell1";
inline constexpr const char* kExtensionUuid = "front-window@kelvra.io";
}  // namespace gnome_shell

// The front window on GNOME Shell: our shell extension publishes the focused
// window (the shell's app id, WM_CLASS, title, pid) on the shell's own bus
// connection and signals each change. Signals are matched against the owner
// of org.gnome.Shell, so no other client can report a window; the focused
// window is asked for at start and whenever the shell (re)appears. Without
// the extension nothing is reported. Main thread only.
class GnomeShellFrontWindowSource final : public QObject, public FrontWindowSource {
  Q_OBJECT
 public:
  GnomeShellFrontWindowSource(const AppRegistry& registry, QDBusConnection bus, QObject* parent = nullptr);
  ~GnomeShellFrontWindowSource() override;

  // Connected to the bus; whether the extension answers is extensionActive().
  bool isAvailable() const override { return m_subscribed; }
  FrontApplicationId frontmostApplication() override { return m_front.application; }
  FrontWindowDetails frontWindowDetails() override { return m_front; }
  void setActivationListener(ActivationListener listener) override { m_listener = std::move(listener); }
  FrontWindowBackend backend() const override { return FrontWindowBackend::gnomeShell; }
  bool isReporting() const override { return m_extensionActive; }

  // The extension has answered or signalled since the shell last appeared.
  bool extensionActive() const { return m_extensionActive; }
  // Asks the extension for the focused window again (as at start).
  void refresh();
  // The same, waiting up to `timeoutMs` for the answer: at start, so the
  // tracker and app blocks know the front window and whether the extension
  // runs before they ask.
  void refreshNow(int timeoutMs);

 Q_SIGNALS:
  void extensionActiveChanged(bool active);

 private Q_SLOTS:
  void onFocusChanged(const QString& appId, const QString& wmClass, const QString& wmClassInstance,
                      const QString& title, int pid);

 private:
  void onShellOwnerChanged(const QString& newOwner);
  void applyReply(const QDBusMessage& reply, bool first);
  void apply(const QString& appId, const QString& wmClass, const QString& wmClassInstance, const QString& title,
             int pid);
  void setExtensionActive(bool active);

  const AppRegistry& m_registry;
  QDBusConnection m_bus;
  bool m_subscribed = false;
  bool m_extensionActive = false;
  quint64 m_refreshGeneration = 0;
  FrontWindowDetails m_front;
  ActivationListener m_listener;
};

}  // namespace kelvra::platform
