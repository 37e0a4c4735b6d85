#pragma once

#include <QString>

#include "platform/secure_input/secure_input_source.h"

namespace kelvra {

class InputTrackingControlling;

// The line both input screens show while tracking is switched on but
// nothing is captured (Wayland, no display, or the X server refused); empty
// otherwise, and without a control (the demo).
QString inputCaptureWarning(bool enabled, const InputTrackingControlling* control);

// Why typed text cannot be told apart from passwords (a clause: "the
// accessibility bus … is not running") and what would make it work (whole
// sentences); both empty when password fields are told apart.
struct TypedTextBlocker {
  QString reason;
  QString remedy;
  bool blocks() const { return !reason.isEmpty(); }
};
TypedTextBlocker typedTextBlocker(platform::SecureInputDetection detection);

}  // namespace kelvra
