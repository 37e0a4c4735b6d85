#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>

#include <filesystem>
#include <optional>

#include "platform/front_window/front_window_source.h"
#include "platform/front_window/window_identity.h"

class QDBusServiceWatcher;

namespace kelvra::platform {

// D-Bus names of KWin's scripting interface and of the object its script reports to.
namespace kwin {
inline constexpr const char* kService = "org.kde.KWin";
inline constexpr const char* kScriptingPath = "/Scripting";
inline constexpr const char* kScriptingInterface = "org.kde.kwin.Scripting";
inline constexpr const char* kReceiverPath = "/io/kelvra/FrontWindow/KWin";
inline constexpr const char* kReceiverInterface = "io.kelvra.FrontWindow.KWin1";
inline constexpr const char* kPluginName = "kelvra-front-window";
}  // namespace kwin

// What KWin's script says about the window it reports.
struct KWinWindowReport {
  QString resourceClass;
  QString resourceName;
  QString desktopFileName;
  QString caption;
  QString pid;
};

// A pid as KWin's scripts send it ("1234", or "1234.0" from a double); none
// unless it is a positive whole number.
std::optional<std::int32_t> parseKWinPid(const QString& text);
// The identity of a window KWin reports, read as the front-window source
// reads the window in front.
WindowIdentity kwinWindowIdentity(const KWinWindowReport& report);

// The front window on KDE Plasma: a script of ours (kwin/front_window_reporter.js)
// is loaded into KWin through its scripting D-Bus interface at start and
// unloaded when this source goes; it calls WindowActivated on an object of
// ours for every activation. Calls from anyone but the owner of org.kde.KWin
// are refused. A KWin restart loads the script again. Main thread only.
class KWinFrontWindowSource final : public QObject, public FrontWindowSource, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "io.kelvra.FrontWindow.KWin1")
 public:
  // `scriptFolder` receives the script file (a private folder: created 0700).
  KWinFrontWindowSource(const AppRegistry& registry, QDBusConnection bus, std::filesystem::path scriptFolder,
                        QObject* parent = nullptr);
  ~KWinFrontWindowSource() override;

  // The object is on the bus and KWin is there to load the script.
  bool isAvailable() const override { return m_registered; }
  FrontApplicationId frontmostApplication() override { return m_front.application; }
  FrontWindowDetails frontWindowDetails() override { return m_front; }
  void setActivationListener(ActivationListener listener) override { m_listener = std::move(listener); }
  FrontWindowBackend backend() const override { return FrontWindowBackend::kwin; }
  // Until KWin refuses the script (its load answers later), it is taken to report.
  bool isReporting() const override { return m_registered && !m_kwinOwner.isEmpty() && !m_scriptRefused; }

  // Whether KWin has accepted the script (after its asynchronous load).
  bool isScriptLoaded() const { return m_scriptLoaded; }
  std::filesystem::path scriptFile() const { return m_scriptFile; }

 public Q_SLOTS:
  // Called by the script over D-Bus; all strings (KWin passes numbers as doubles).
  Q_SCRIPTABLE void WindowActivated(const QString& resourceClass, const QString& resourceName,
                                    const QString& desktopFileName, const QString& caption, const QString& pid);

 Q_SIGNALS:
  void scriptLoadFinished(bool loaded);

 private:
  void onKWinOwnerChanged(const QString& newOwner);
  void loadScript();
  bool writeScript();
  void unloadScriptNow();
  FrontWindowDetails detailsOf(const KWinWindowReport& report) const;

  const AppRegistry& m_registry;
  QDBusConnection m_bus;
  std::filesystem::path m_scriptFolder;
  std::filesystem::path m_scriptFile;
  QDBusServiceWatcher* m_watcher = nullptr;
  QString m_kwinOwner;
  bool m_registered = false;
  bool m_scriptLoaded = false;
  bool m_scriptRefused = false;
  FrontWindowDetails m_front;
  ActivationListener m_listener;
};

}  // namespace kelvra::platform
