#include "input/input_tracking_control.h"

#include "input/input_tracking_services.h"

namespace kelvra {

InputTrackingControl::InputTrackingControl(InputTrackingServices& services)
    : m_services(services), m_secureInput(services.tracker().secureInputSource()) {
  if (m_secureInput) m_detectionListener = m_secureInput->addDetectionListener([this] { notifyChanged(); });
}

InputTrackingControl::~InputTrackingControl() {
  if (m_secureInput) m_secureInput->removeDetectionListener(m_detectionListener);
}

void InputTrackingControl::start() {
  m_services.start();
}

void InputTrackingControl::stop() {
  m_services.stop(InputEventTracker::FlushWait::no);
}

void InputTrackingControl::reloadSettings() {
  m_services.tracker().reloadSettings();
}

void InputTrackingControl::pause(double seconds) {
  m_services.tracker().pause(seconds);
}

void InputTrackingControl::resume() {
  m_services.tracker().resume();
}

void InputTrackingControl::deleteAllData(DeletionDone done) {
  m_services.tracker().deleteAllData(std::move(done));
}

void InputTrackingControl::checkStoredData(std::function<void(bool hasData)> done) {
  m_services.checkStoredData(std::move(done));
}

platform::SecureInputDetection InputTrackingControl::secureInputDetection() const {
  return m_services.tracker().secureInputDetection();
}

platform::InputCaptureAvailability InputTrackingControl::availability() const {
  return m_services.tracker().availability();
}

platform::InputMonitoringPermission InputTrackingControl::permission() const {
  return m_services.tracker().permission();
}

bool InputTrackingControl::isRunning() const {
  return m_services.tracker().isRunning();
}

}  // namespace kelvra
