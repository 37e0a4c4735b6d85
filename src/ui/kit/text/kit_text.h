#pragma once

#include <string>

#include <QString>

namespace kelvra::kit {

// "1h 5m" / "59m": seconds rounded half away from zero, no days. A value that
// is not finite counts as 0; huge values are clamped to the integer range.
std::string formatDurationShort(double seconds);

// "02 / Top Apps": the number zero-padded to two digits, the title's words
// capitalised (underscores read as blanks; a few acronyms upper-cased).
QString numberedSectionTitle(int number, const QString& title);

}  // namespace kelvra::kit
