#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace kelvra {

enum class LogLevel { Debug, Info, Warning, Error };

// Writes one line "[component] message" to standard error (a single write)
// and to the system log (the journal through syslog). The message is data,
// never a format string. Never log secrets, request bodies or typed text.
void logLine(std::string_view component, std::string_view message, LogLevel level = LogLevel::Info);

// Tests capture lines here instead of the process streams. Pass an empty
// function to restore the default sinks.
using LogSink = std::function<void(LogLevel, const std::string& line)>;
void setLogSinkForTesting(LogSink sink);

}  // namespace kelvra
