#pragma once

#include <vector>

#include "platform/desktop/clipboard.h"

namespace kelvra::platform {

// Keeps the text in memory and records every copy.
class FakeClipboard final : public Clipboard {
 public:
  std::vector<QString> copies;

  void setText(const QString& text) override {
    copies.push_back(text);
    m_text = text;
  }
  QString text() const override { return m_text; }

 private:
  QString m_text;
};

}  // namespace kelvra::platform
