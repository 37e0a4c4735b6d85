#pragma once

#include <QString>

namespace kelvra {

class InputTrackingControlling;

// The line both input screens show while tracking is switched on but
// nothing is captured (Wayland, no display, or the X server refused); empty
// otherwise, and without a control (the demo).
QString inputCaptureWarning(bool enabled, const InputTrackingControlling* control);

}  // namespace kelvra
