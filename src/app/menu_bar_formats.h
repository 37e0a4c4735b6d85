#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelvra {

// What the tray label shows: the clock symbol, today's total, or both.
enum class MenuBarStyle { clockAndTime, clockOnly, timeOnly };

std::string_view rawValue(MenuBarStyle style);
std::optional<MenuBarStyle> menuBarStyleFromRawValue(std::string_view raw);
// Any stored text that names no style reads as clockAndTime.
MenuBarStyle menuBarStyleFromStored(const std::optional<std::string>& stored);
bool showsClock(MenuBarStyle style);
bool showsTime(MenuBarStyle style);

// "45m" below an hour, else "2h 5m". Non-finite or negative values show 0m.
std::string formatMenuBarDuration(double seconds);
// "45m" below an hour, else "2:05".
std::string formatMenuBarCompactDuration(double seconds);

}  // namespace kelvra
