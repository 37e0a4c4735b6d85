#include "platform/desktop/linux/gui_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include "base/log.h"

namespace kelvra::platform {

namespace {

constexpr const char* kLogComponent = "Clipboard";

QClipboard* guiClipboard() {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return nullptr;
  return QGuiApplication::clipboard();
}

}  // namespace

void GuiClipboard::setText(const QString& text) {
  QClipboard* clipboard = guiClipboard();
  if (clipboard == nullptr) {
    logLine(kLogComponent, "No GUI application; nothing was copied", LogLevel::Warning);
    return;
  }
  clipboard->setText(text, QClipboard::Clipboard);
}

QString GuiClipboard::text() const {
  QClipboard* clipboard = guiClipboard();
  return clipboard == nullptr ? QString() : clipboard->text(QClipboard::Clipboard);
}

std::unique_ptr<Clipboard> createLinuxClipboard() {
  return std::make_unique<GuiClipboard>();
}

}  // namespace kelvra::platform
