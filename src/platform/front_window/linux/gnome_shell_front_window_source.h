#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <functional>
#include <optional>

#include "platform/front_window/front_window_source.h"

class QDBusMessage;
class QDBusPendingCallWatcher;

namespace kelvra::platform {

// D-Bus names of GNOME Shell and of the shell extension of ours
// (gnome_shell_extension/).
namespace gnome_shell {
inline constexpr const char* kService = "org.gnome.Shell";
inline constexpr const char* kShellPath = "/org/gnome/Shell";
inline constexpr const char* kExtensionsInterface = "org.gnome.Shell.Extensions";
inline constexpr const char* kPath = "/io/kelvra/FrontWindow/GnomeShell";
inline constexpr const char* kInterface = "io.kelvra.FrontWindow.GnomeShell1";
inline constexpr const char* kExtensionUuid = "front-window@kelvra.io";
// The shell's ExtensionState numbers that matter here.
inline constexpr int kStateEnabled = 1;  // ACTIVE since GNOME 45
inline constexpr int kStateOutOfDate = 4;
inline constexpr int kStateUninstalled = 99;
// Under $XDG_RUNTIME_DIR: the token only Kelvra knows, which the extension
// asks of whoever registers with it.
inline constexpr const char* kTokenFile = "kelvra/front-window-client";
// Register's answer while another connection is registered.
inline constexpr const char* kAlreadyRegisteredError = "io.kelvra.FrontWindow.GnomeShell1.Error.AlreadyRegistered";
// The extension version from which nobody takes a registered client's place.
inline constexpr int kKeepsItsClientSinceVersion = 4;
}  // namespace gnome_shell

// The front window on GNOME Shell: our shell extension publishes the focused
// window (the shell's app id, WM_CLASS, title, pid) on the shell's own bus
// connection and signals each change. The shell's ExtensionStateChanged
// (read at start with GetExtensionInfo) says whether the extension runs: in
// any state but enabled (switched off, or off while the screen is locked)
// nothing is in front. Signals are matched against the owner of
// org.gnome.Shell, and that owner is believed only while it is the
// compositor's own process (a client can take the name while the shell
// runs), so no other client can report a window or a state; both are asked
// for at start and whenever the shell (re)appears. The extension serves only
// the connection that registered with the token this source writes into the
// user's runtime folder at start (kTokenFile), and tells the focus to it
// alone; while that connection lives nobody else may register. When another
// program holds the extension (it registered first), or the extension says
// it no longer serves this source, nothing is in front, the log says so, and
// the source registers again every kRegisterRetryMs until it is served.
// Without the extension nothing is reported. Main thread only.
class GnomeShellFrontWindowSource final : public QObject, public FrontWindowSource {
  Q_OBJECT
 public:
  // The process of the Wayland compositor this session runs under; none when
  // it cannot be told. By default: the peer of $WAYLAND_DISPLAY's socket.
  using CompositorProcess = std::function<std::optional<qint64>()>;

  static constexpr int kRegisterRetryMs = 2000;

  GnomeShellFrontWindowSource(const AppRegistry& registry, QDBusConnection bus, QObject* parent = nullptr,
                              CompositorProcess compositorProcess = {});
  ~GnomeShellFrontWindowSource() override;

  // Connected to the bus; whether the extension answers is extensionActive().
  bool isAvailable() const override { return m_subscribed; }
  FrontApplicationId frontmostApplication() override { return front().application; }
  FrontWindowDetails frontWindowDetails() override { return front(); }
  void setActivationListener(ActivationListener listener) override { m_listener = std::move(listener); }
  void setReportingListener(ReportingListener listener) override {
    m_reportingListener = std::move(listener);
  }
  FrontWindowBackend backend() const override { return FrontWindowBackend::gnomeShell; }
  bool isReporting() const override { return extensionActive(); }

  // The extension answers or signals, and the shell (when it says) has it enabled.
  bool extensionActive() const { return m_answered && m_shellState != ShellState::notEnabled; }
  // Asks the shell for the extension's state and the extension for the
  // focused window again (as at start).
  void refresh();
  // The same, waiting up to `timeoutMs` for each answer: at start, so the
  // tracker and app blocks know the front window and whether the extension
  // runs before they ask.
  void refreshNow(int timeoutMs);

 private Q_SLOTS:
  void onFocusChanged(const QString& appId, const QString& wmClass, const QString& wmClassInstance,
                      const QString& title, int pid);
  void onExtensionStateChanged(const QString& uuid, const QVariantMap& info);

 private:
  // What the shell says of the extension: unknown until it answers (a shell
  // without the Extensions interface never does; then the extension's own
  // answers decide).
  enum class ShellState { unknown, enabled, notEnabled };

  // Whether the owner of org.gnome.Shell is the compositor itself.
  enum class Trust { unknown, trusted, refused };

  FrontWindowDetails front() const { return extensionActive() ? m_front : FrontWindowDetails{}; }
  void refreshFocus();
  // Registers with the extension, then asks for the focused window.
  void registerThenRefreshFocus();
  void applyTrust(const QDBusMessage& pidReply);
  // Whether a Register answer lets the focus be asked for.
  bool applyRegisterReply(const QDBusMessage& reply);
  // Not served (any more): nothing is in front until a Register is answered.
  void loseRegistration(const std::string& why);
  void onShellOwnerChanged(const QString& newOwner);
  void applyFocusReply(const QDBusMessage& reply);
  void applyInfoReply(const QDBusMessage& reply);
  void applyShellState(const QVariantMap& info);
  void apply(const QString& appId, const QString& wmClass, const QString& wmClassInstance, const QString& title,
             int pid);
  // Runs `change` and tells the listeners what it changed of the front
  // window and of extensionActive().
  template <typename Change>
  void update(Change change);

  const AppRegistry& m_registry;
  QDBusConnection m_bus;
  CompositorProcess m_compositorProcess;
  QString m_token;  // empty: no runtime folder to hand it over in
  Trust m_trust = Trust::unknown;
  quint64 m_trustGeneration = 0;
  bool m_refusalLogged = false;
  bool m_unregisteredLogged = false;
  bool m_notServed = false;  // refused or dropped by the extension; said so, registering again
  bool m_oldVersionLogged = false;
  QTimer m_registerRetry;
  bool m_subscribed = false;
  bool m_answered = false;  // the extension answered or signalled since it last (re)started
  ShellState m_shellState = ShellState::unknown;
  bool m_noAnswerLogged = false;
  quint64 m_focusGeneration = 0;
  quint64 m_infoGeneration = 0;
  FrontWindowDetails m_front;  // what the extension last said
  ActivationListener m_listener;
  ReportingListener m_reportingListener;
};

}  // namespace kelvra::platform
