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

TypedTextBlocker typedTextBlocker(platform::SecureInputDetection detection) {
  using platform::SecureInputDetection;
  switch (detection) {
    case SecureInputDetection::available:
      return {};
    case SecureInputDetection::notChecked:
      return {QStringLiteral("Kelvra has not heard yet from the accessibility bus (AT-SPI), which tells password "
                             "fields apart"),
              QStringLiteral("It is asked while input tracking is on; if this stays, the bus does not start "
                             "(package at-spi2-core).")};
    case SecureInputDetection::noAccessibilityBus:
      return {QStringLiteral("the accessibility bus (AT-SPI) is not running"),
              QStringLiteral("Start it (package at-spi2-core) or turn on accessibility in your desktop's "
                             "settings, then restart kelvra.")};
    case SecureInputDetection::accessibilityOff:
      return {QStringLiteral("accessibility is switched off in this session, so apps don't say when a "
                             "password field has the focus"),
              QStringLiteral("Turn it on in your desktop's accessibility settings (a screen reader or "
                             "another assistive option) or with the command \u201Cgsettings set "
                             "org.gnome.desktop.interface toolkit-accessibility true\u201D, then restart the "
                             "apps you type in.")};
    case SecureInputDetection::noFocusReported:
      return {QStringLiteral("no app has reported yet which field has the focus"),
              QStringLiteral("Accessibility is on: restart the apps you type in so that they report it. "
                             "Apps without accessibility support never do, and nothing typed in them is "
                             "stored.")};
  }
  return {};
}

}  // namespace kelvra
