#include "tracking/window_tracking_status.h"

#include <QPointer>

namespace kelvra {

WindowTrackingStatus::WindowTrackingStatus(std::shared_ptr<WindowTrackingControlling> control, QObject* parent)
    : QObject(parent), m_control(std::move(control)) {
  if (m_control) m_changeListener = m_control->addChangeListener([this] { Q_EMIT changed(); });
  refresh();
}

WindowTrackingStatus::~WindowTrackingStatus() {
  if (m_control) m_control->removeChangeListener(m_changeListener);
}

WindowTrackingDescription WindowTrackingStatus::description() const {
  return m_control ? describeWindowTracking(m_control->state()) : WindowTrackingDescription{};
}

QString WindowTrackingStatus::source() const { return QString::fromStdString(description().source); }
QString WindowTrackingStatus::status() const { return QString::fromStdString(description().status); }
QString WindowTrackingStatus::detail() const { return QString::fromStdString(description().detail); }
bool WindowTrackingStatus::healthy() const { return description().healthy; }
bool WindowTrackingStatus::offersExtensionInstall() const { return description().offersExtensionInstall; }

void WindowTrackingStatus::refresh() {
  if (!m_control) return;
  QPointer<WindowTrackingStatus> self(this);
  m_control->refresh([self] {
    if (self) Q_EMIT self->changed();
  });
}

void WindowTrackingStatus::installExtension() {
  if (!m_control || m_installing) return;
  m_installing = true;
  m_installMessage.clear();
  Q_EMIT changed();
  QPointer<WindowTrackingStatus> self(this);
  m_control->installShellExtension([self](const std::string& error) {
    if (!self) return;
    self->m_installing = false;
    self->m_installMessage =
        error.empty() ? QStringLiteral("Installed. Log out and back in, then enable \u201cKelvra front window\u201d "
                                       "in the Extensions app.")
                      : QStringLiteral("Could not install the extension: ") + QString::fromStdString(error);
    Q_EMIT self->changed();
  });
}

}  // namespace kelvra
