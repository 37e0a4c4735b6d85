#pragma once

// What the export screen's view model and its panes share in their sources:
// the file-name fallbacks, text conversion and work on a worker thread.

#include <QObject>
#include <QString>
#include <functional>
#include <string>

namespace kelvra::export_panes {

constexpr const char* kManualFallback = "kelvra-export";
constexpr const char* kAutoFallback = "screen-time-auto";

inline QString q(const std::string& text) {
  return QString::fromStdString(text);
}

// A file-name template as the settings store it: `fallback` when nothing is left.
std::string sanitized(const QString& text, const char* fallback);

// Runs `work` on a worker with the export screen's scope and hands its error
// text (empty when it succeeded) back to `done` on the main thread while
// `owner` lives.
void onWorker(QObject* owner, std::function<void()> work,
              std::function<void(const std::string& error)> done);

}  // namespace kelvra::export_panes
