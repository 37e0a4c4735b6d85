#pragma once

#include <QObject>
#include <QRect>
#include <QString>

#include <memory>

class QSystemTrayIcon;

namespace kelvra {

// The tray icon that stands in for the menu-bar extra: StatusNotifierItem or
// XEmbed, whichever the desktop offers. Linux trays draw a square icon and no
// text, so the label (today's time) goes into the tooltip, and a style
// without the clock shows the application's icon instead. Without a tray the
// application says so once and keeps the main window as the way in.
class TrayController : public QObject {
  Q_OBJECT

 public:
  explicit TrayController(QObject* parent = nullptr);
  ~TrayController() override;

  static bool isTrayAvailable();

  // Shows or hides the icon (the visibility mode decides).
  void setShown(bool shown);
  bool isShown() const;
  void setLabel(const QString& text);
  QString label() const;
  // The clock symbol, or the application's icon.
  void setShowsClock(bool showsClock);

 Q_SIGNALS:
  // The user clicked the icon; `iconGeometry` may be empty where the
  // desktop does not tell.
  void activated(QRect iconGeometry);
  // The icon appeared or went away.
  void shownChanged(bool shown);
  void showMainWindowRequested();
  void quitRequested();

 private:
  std::unique_ptr<QSystemTrayIcon> m_icon;
  bool m_reportedMissingTray = false;
  bool m_showsClock = true;
};

}  // namespace kelvra
