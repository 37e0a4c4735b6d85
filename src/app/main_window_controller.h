#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QVariantMap>

#include <functional>
#include <memory>

class QWindow;

namespace kelvra {

class PreferencesStore;

namespace platform {
class DesktopNotifier;
}

// The main window of a tracker that keeps running: closing the window hides
// it while the application and its services go on; a second launch, the tray
// and its popup show it again; only Quit ends the process. The first time the
// window closes while no tray icon shows that Kelvra runs, a desktop
// notification says so and how to quit. The window's place and size are
// remembered between runs. Main thread only.
class MainWindowController : public QObject {
  Q_OBJECT

 public:
  struct Dependencies {
    std::shared_ptr<PreferencesStore> preferences;
    // May be null: nothing is said on close.
    platform::DesktopNotifier* notifier = nullptr;
    // Whether a tray icon is on show now.
    std::function<bool()> trayShown;
  };

  explicit MainWindowController(Dependencies dependencies, QObject* parent = nullptr);
  ~MainWindowController() override;

  // The properties the window is created with: the remembered place and size
  // on a screen that still exists, else the default size centred on the
  // primary screen; always inside the screen's available area.
  QVariantMap initialWindowProperties(QSize defaultSize, QSize minimumSize) const;

  // Takes charge of the created window: its closes hide it from now on.
  void attach(QWindow* window);

 public Q_SLOTS:
  // Brings the window back: shown, no longer minimised, raised and active.
  void show();

 public:
  // Stores the window's place and size (done on every close too).
  void rememberGeometry();

  static constexpr const char* kGeometryKey = "mainWindowGeometry";
  static constexpr const char* kMaximizedKey = "mainWindowMaximized";
  static constexpr const char* kNoticeShownKey = "hasShownKeepsRunningNotice";

 Q_SIGNALS:
  // The user closed the window; the application runs on.
  void hiddenByClose();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void closedByUser();
  void noteNormalGeometry();

  Dependencies m_deps;
  QPointer<QWindow> m_window;
  QRect m_normalGeometry;
  bool m_noticePending = false;
};

}  // namespace kelvra
