#pragma once

#include "input/input_tracking_controlling.h"

namespace kelvra {

class InputTrackingServices;

// The settings' control over the live input services. The services and the
// tracker's secure-input source outlive it: the composition root owns them
// all, drops the environments first and this before the services.
class InputTrackingControl final : public InputTrackingControlling {
 public:
  // Tells its listeners of every change of the tracker's secure-input
  // detection.
  explicit InputTrackingControl(InputTrackingServices& services);
  ~InputTrackingControl() override;
  InputTrackingControl(const InputTrackingControl&) = delete;
  InputTrackingControl& operator=(const InputTrackingControl&) = delete;

  void start() override;
  void stop() override;
  void reloadSettings() override;
  void pause(double seconds) override;
  void resume() override;
  void deleteAllData(DeletionDone done) override;
  void checkStoredData(std::function<void(bool hasData)> done) override;
  platform::InputCaptureAvailability availability() const override;
  platform::InputMonitoringPermission permission() const override;
  platform::SecureInputDetection secureInputDetection() const override;
  bool isRunning() const override;

 private:
  InputTrackingServices& m_services;
  const platform::SecureInputSource* m_secureInput;
  ChangeListeners::Id m_detectionListener = 0;
};

}  // namespace kelvra
