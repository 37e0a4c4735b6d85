#pragma once

#include <QObject>
#include <QRect>
#include <QString>

#include <memory>

class QSystemTrayIcon;

namespace kelvra {

// The tray icon that stands in for the menu-bar extra: StatusNotifierItem or
// XEmbed, whichever the desktop offers. Its label text goes into the tooltip.
// Without a tray the application says so once and keeps the main window as
// the way in.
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
};

}  // namespace kelvra
