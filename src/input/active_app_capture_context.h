#pragma once

#include "input/input_event_recorder.h"

namespace kelvra {

class ActiveAppTracker;

// The capture context from the activity tracker: its current application and
// its screen state. `tracker` must outlive the provider.
InputCaptureContextProvider captureContextFrom(const ActiveAppTracker& tracker);

}  // namespace kelvra
