#pragma once

#include <functional>
#include <string>
#include <vector>

class QQuickWindow;

namespace kelvra {

// What a keyboard user would find broken on the screen on show, tried as
// they would try it: a word typed into each search field (KitSearchField)
// must stay there with the keyboard, also once the loads it started are
// done (`pendingWork` counts them); where the field heads a list
// (KitListView) with rows, Down marks the first row with the focus ring and
// gives it the keyboard, Up and Escape bring the keyboard back to the field,
// and a letter typed on a row lands in the field. Every field is emptied
// again afterwards. `done` receives one line per fault, naming the field.
// Fields that already hold text, and fields in popups, are left alone.
void checkKeyboard(QQuickWindow& window, std::function<int()> pendingWork,
                   std::function<void(std::vector<std::string>)> done);

}  // namespace kelvra
