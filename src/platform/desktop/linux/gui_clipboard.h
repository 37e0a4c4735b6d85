#pragma once

#include "platform/desktop/clipboard.h"

namespace kelvra::platform {

// QGuiApplication's clipboard (the CLIPBOARD selection, not the primary one).
// On X11 the text stays available while this process runs or a clipboard
// manager has taken it over.
class GuiClipboard final : public Clipboard {
 public:
  void setText(const QString& text) override;
  QString text() const override;
};

}  // namespace kelvra::platform
