#pragma once

#include <QObject>
#include <QString>

#include <memory>

#include "tracking/window_tracking_control.h"

namespace kelvra {

// The settings window's and onboarding's view of how the front window is
// seen: the words of describeWindowTracking() for the live control's state,
// kept current while it changes (a GNOME Shell extension switched off), and
// the GNOME Shell extension's installation. Without a control (demo,
// screenshots) it shows nothing (`known` false). Main thread.
class WindowTrackingStatus : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool known READ known NOTIFY changed)
  Q_PROPERTY(QString source READ source NOTIFY changed)
  Q_PROPERTY(QString status READ status NOTIFY changed)
  Q_PROPERTY(QString detail READ detail NOTIFY changed)
  Q_PROPERTY(bool healthy READ healthy NOTIFY changed)
  Q_PROPERTY(bool offersExtensionInstall READ offersExtensionInstall NOTIFY changed)
  Q_PROPERTY(bool isInstalling READ isInstalling NOTIFY changed)
  Q_PROPERTY(QString installMessage READ installMessage NOTIFY changed)

 public:
  explicit WindowTrackingStatus(std::shared_ptr<WindowTrackingControlling> control, QObject* parent = nullptr);
  ~WindowTrackingStatus() override;

  bool known() const { return m_control != nullptr; }
  QString source() const;
  QString status() const;
  QString detail() const;
  bool healthy() const;
  bool offersExtensionInstall() const;
  // The words for the state now; empty without a control.
  WindowTrackingDescription description() const;
  bool isInstalling() const { return m_installing; }
  QString installMessage() const { return m_installMessage; }

  // Asks again (the extension may have been enabled meanwhile).
  Q_INVOKABLE void refresh();
  Q_INVOKABLE void installExtension();

 Q_SIGNALS:
  void changed();

 private:
  std::shared_ptr<WindowTrackingControlling> m_control;
  int m_changeListener = 0;
  bool m_installing = false;
  QString m_installMessage;
};

}  // namespace kelvra
