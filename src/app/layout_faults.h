#pragma once

#include <string>
#include <vector>

class QQuickItem;

namespace kelvra {

// What a person would see as broken in a window's layout, found in its item
// tree: a visible control that takes no room (a picker collapsed to nothing,
// a field without height), and controls that a row, column, flow, grid or
// layout places side by side but that overlap one another or stick out of
// it (segments piled on each other, chips pushed out of their row), and a
// text drawn across a control it is no part of (a caption laid under a
// picker). Each fault is one line that names the control and where it sits
// in the window. Items hidden, drawn fully transparent or clipped away are
// left alone.
std::vector<std::string> findLayoutFaults(QQuickItem* root);

}  // namespace kelvra
