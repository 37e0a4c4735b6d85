#pragma once

#include <QString>
#include <memory>

namespace kelvra::platform {

// The desktop's clipboard, plain text only. Main thread only.
class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // Replaces the clipboard's contents with `text` as plain text.
  virtual void setText(const QString& text) = 0;
  // The clipboard's plain text (empty when it holds none); for tests.
  virtual QString text() const = 0;
};

// The clipboard of the running QGuiApplication (X11 or Wayland through Qt).
// Without a GUI application it logs and keeps nothing.
std::unique_ptr<Clipboard> createLinuxClipboard();

}  // namespace kelvra::platform
