#include "base/log.h"

#include <syslog.h>
#include <unistd.h>

#include <mutex>

namespace kelvra {
namespace {

std::mutex& sinkMutex() {
  static std::mutex mutex;
  return mutex;
}

LogSink& testSink() {
  static LogSink sink;
  return sink;
}

int syslogPriority(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return LOG_DEBUG;
    case LogLevel::Info: return LOG_INFO;
    case LogLevel::Warning: return LOG_WARNING;
    case LogLevel::Error: return LOG_ERR;
  }
  return LOG_INFO;
}

void writeAll(int fd, const std::string& text) {
  const char* data = text.data();
  size_t left = text.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written <= 0) return;
    data += written;
    left -= static_cast<size_t>(written);
  }
}

}  // namespace

void logLine(std::string_view component, std::string_view message, LogLevel level) {
  std::string line;
  line.reserve(component.size() + message.size() + 4);
  line += '[';
  line += component;
  line += "] ";
  line += message;

  {
    std::lock_guard lock(sinkMutex());
    if (testSink()) {
      testSink()(level, line);
      return;
    }
  }
  static std::once_flag opened;
  std::call_once(opened, [] { openlog("kelvra", LOG_PID, LOG_USER); });
  syslog(syslogPriority(level), "%s", line.c_str());
  writeAll(STDERR_FILENO, line + '\n');
}

void setLogSinkForTesting(LogSink sink) {
  std::lock_guard lock(sinkMutex());
  testSink() = std::move(sink);
}

}  // namespace kelvra
