#include "input_capture_status.h"

#include "input/input_tracking_controlling.h"

namespace kelvra {

QString inputCaptureWarning(bool enabled, const InputTrackingControlling* control) {
  if (!enabled || !control) return {};
  QString reason;
  switch (control->availability()) {
    case platform::InputCaptureAvailability::waylandSession:
      reason = QStringLiteral("input capture is not available on Wayland");
      break;
    case platform::InputCaptureAvailability::noDisplay:
      reason = QStringLiteral("no X11 display was found");
      break;
    case platform::InputCaptureAvailability::available:
      if (control->isRunning()) return {};
      reason = QStringLiteral("the X server refused input capture");
      break;
  }
  return QStringLiteral("On, but nothing is recorded: ") + reason;
}

}  // namespace kelvra
