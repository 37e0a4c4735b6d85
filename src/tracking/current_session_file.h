#pragma once

#include <filesystem>
#include <string>

namespace kelvra {

// current_session.json in the data folder: the application in front and
// since when, read by the command-line tool as the live, unrecorded session.
std::filesystem::path currentSessionFilePath();

// {"app_name": …, "start_timestamp": …, "stream_type": "app_usage"}, written
// atomically with mode 0600. Failures are ignored (the file is advisory).
void writeCurrentSessionFile(const std::filesystem::path& path, const std::string& appName,
                             double startSecondsSince1970);
// Removes the file; a missing file is no failure.
void deleteCurrentSessionFile(const std::filesystem::path& path);

}  // namespace kelvra
