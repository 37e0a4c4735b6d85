#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

namespace kelvra::platform::testing {

// The focused window as our GNOME Shell extension publishes it.
struct ShellFocus {
  QString appId, wmClass, wmClassInstance, title;
  int pid = 0;
};

// A stand-in GNOME Shell on the test's private session bus (run the test
// with the DBUS flag): a bus connection of its own that owns org.gnome.Shell,
// with ShellVersion, the Extensions interface (GetExtensionInfo and
// ExtensionStateChanged for our extension) and, while our extension runs,
// the object it publishes. Switching the extension on and off follows what
// the real shell and extension say, in the order each release says it.
class FakeGnomeShell {
 public:
  // How a release switches an extension: 43-44 call enable()/disable() and
  // then announce ENABLED/DISABLED; 45+ announce ACTIVATING/DEACTIVATING
  // first, then call it, then announce ACTIVE/INACTIVE.
  enum class Release { gnome43, gnome45 };

  // `connectionName` must be unique in the test process. Without the
  // Extensions interface the shell answers UnknownInterface, as a shell that
  // cannot tell about extensions.
  explicit FakeGnomeShell(const QString& connectionName,
                          const QString& shellVersion = QStringLiteral("43.9"),
                          bool extensionsInterface = true);
  ~FakeGnomeShell();
  FakeGnomeShell(const FakeGnomeShell&) = delete;
  FakeGnomeShell& operator=(const FakeGnomeShell&) = delete;

  // Installed and known to the shell, switched off (state 2); the object
  // is not published.
  void installExtension();
  // The shell's state number for the extension, announced with
  // ExtensionStateChanged; none: not installed (GetExtensionInfo answers {}).
  void setExtensionState(std::optional<int> state);
  // The user (or the unlock) switches it on: the object is published and
  // serves the connection that registers with the token Kelvra wrote.
  void enableExtension(Release release = Release::gnome43);
  // The user (or the lock screen) switches it off: it tells its client "no
  // window" last, forgets the client and unpublishes the object.
  void disableExtension(Release release = Release::gnome43);
  // The object alone, without any state from the shell (a shell without the
  // Extensions interface).
  void publishExtensionObject();
  // The extension's focus handler: the window in front changed; told to the
  // registered client alone.
  void focus(const ShellFocus& focus);
  // Emits the extension's FocusChanged from any connection, to everyone or
  // to `destination`.
  static void emitFocusFrom(QDBusConnection bus, const ShellFocus& focus,
                            const QString& destination = QString());
  // The unique name of the connection the extension serves; empty: none.
  QString client() const;

  QDBusConnection connection() const { return m_bus; }

  class Objects;

 private:
  void emitState();
  void emitToClient(const ShellFocus& focus);

  QDBusConnection m_bus;
  std::unique_ptr<Objects> m_objects;
  bool m_published = false;
};

}  // namespace kelvra::platform::testing
