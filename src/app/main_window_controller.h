#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <memory>

class QTimer;
class QWindow;

namespace kelvra {

class PreferencesStore;

namespace platform {
class DesktopNotifier;
}

// The main window of a tracker that keeps running: closing the window hides
// it at once while the application and its services go on; a second launch,
// the tray and its popup show it again; only Quit ends the process. The
// first time the window closes while no tray icon shows that Kelvra runs, a
// desktop notification says so and how to quit. Nothing waits for the
// notification server: when it has not shown the notification within
// `noticeDeadline` (none installed, one that never starts, a session without
// a bus), the window says the same words itself (`closeNotice`) the next
// time it is on screen, until they are read. The window's place and size
// are remembered between runs. Main thread only.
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
    // How long the notification server has to show the notice before the
    // window says it.
    std::chrono::milliseconds noticeDeadline = std::chrono::seconds(3);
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
  // The notice in the window has been read: it is said, and it goes.
  Q_INVOKABLE void noticeRead();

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
  void sendNotice();
  // The notice is owed and the server had its chance: the window says it
  // while it is on screen.
  void showOwedNoticeInWindow();
  void noteNormalGeometry();
  static QString noticeTitle();
  static QString noticeBody();
  static QString noticeInWindowBody();

  Dependencies m_deps;
  QPointer<QWindow> m_window;
  QRect m_normalGeometry;
  // The notice has to be said and has not been yet.
  bool m_noticeOwed = false;
  // A notification is on its way to the server.
  bool m_noticeSending = false;
  QTimer* m_noticeDeadline = nullptr;
  QString m_closeNotice;
};

}  // namespace kelvra
