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
// notification says so and how to quit, and the window hides once the
// notification server has shown it; with no server to show it, the window
// shows the same words itself (`closeNotice`) and hides when they have been
// read (hideAfterNotice, or a second close). The window's place and size are
// remembered between runs. Main thread only.
class MainWindowController : public QObject {
  Q_OBJECT
  // The notice's title and words while the window shows them; empty otherwise.
  Q_PROPERTY(QString closeNoticeTitle READ closeNoticeTitle NOTIFY closeNoticeChanged)
  Q_PROPERTY(QString closeNotice READ closeNotice NOTIFY closeNoticeChanged)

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

  QString closeNoticeTitle() const { return m_closeNotice.isEmpty() ? QString() : noticeTitle(); }
  QString closeNotice() const { return m_closeNotice; }
  // The notice in the window has been read: it is said, and the window hides.
  Q_INVOKABLE void hideAfterNotice();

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
  void closeNoticeChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void closedByUser();
  void hideWindow();
  void showNoticeInWindow();
  void noteNormalGeometry();
  static QString noticeTitle();
  static QString noticeBody();

  Dependencies m_deps;
  QPointer<QWindow> m_window;
  QRect m_normalGeometry;
  bool m_noticePending = false;
  QString m_closeNotice;
};

}  // namespace kelvra
