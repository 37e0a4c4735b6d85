#pragma once

#include "input/input_tracking_controlling.h"

namespace kelvra {

class InputTrackingServices;

// The settings' control over the live input services. The services outlive
// it: the composition root owns both and drops the environments first.
class InputTrackingControl final : public InputTrackingControlling {
 public:
  explicit InputTrackingControl(InputTrackingServices& services) : m_services(services) {}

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
};

}  // namespace kelvra
