#pragma once

// The export settings and their option types live with the settings
// library; this adds the few text helpers the renderers need.

#include <chrono>

#include "export/settings/export_settings.h"

namespace kelvra {

char delimiterCharacter(CSVDelimiter delimiter);
// Fixed POSIX formatting in the process's current time zone.
std::string formatTimestamp(ExportTimestampFormat format, std::chrono::system_clock::time_point date);

inline constexpr const char* rawSessionFieldSelectionKey = "details";

}  // namespace kelvra
