#pragma once

#include <string>

namespace kelvra {

// The hour texts every screen and export shares. An hour outside 0...23 is
// taken modulo 24, so 24 reads as midnight.

// "12a", "1a" … "11a", "12p", "1p" … "11p": the heat-map header and hour axes.
std::string compactHourLabel(int hour);

// "12 AM", "1 AM" … "12 PM" … "11 PM": peak hours, time ranges, tooltips.
std::string formatHour12(int hour);

// A tick of an axis in hours, "%.0fh" (2.5 reads "2h", half to even as printf
// rounds); empty when the value is not a finite number.
std::string hoursAxisLabel(double value);

}  // namespace kelvra
