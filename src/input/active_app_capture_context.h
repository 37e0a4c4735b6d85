#pragma once

#include "input/input_event_recorder.h"

namespace kelvra {

class ActiveAppTracker;

// The capture context from the activity tracker: its current application,
// its screen state and the secure-input flag it reads (secure when it cannot
// tell). `tracker` must outlive the provider.
InputCaptureContextProvider captureContextFrom(const ActiveAppTracker& tracker);

}  // namespace kelvra
