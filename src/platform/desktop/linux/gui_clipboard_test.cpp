#include "platform/desktop/linux/gui_clipboard.h"

#include <gtest/gtest.h>

namespace kelvra::platform {
namespace {

TEST(GuiClipboardTest, PlainTextRoundTrip) {
  auto clipboard = createLinuxClipboard();
  const QString prompt = QStringLiteral(
      "Read ~/.local/share/kelvra with `kelvra --json`\n\tthen <b>summarise</b> — ✓");
  clipboard->setText(prompt);
  EXPECT_EQ(clipboard->text(), prompt);
  clipboard->setText(QStringLiteral("/home/user/skills"));
  EXPECT_EQ(clipboard->text(), QStringLiteral("/home/user/skills"));
}

}  // namespace
}  // namespace kelvra::platform
