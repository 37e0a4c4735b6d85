#pragma once

#include <vector>

#include "platform/desktop/file_revealer.h"

namespace kelvra::platform {

// Records every request and answers at once with `result`.
class FakeFileRevealer final : public FileRevealer {
 public:
  std::vector<QStringList> requests;
  RevealResult result = RevealResult::shownInFileManager;

  void reveal(const QStringList& paths, Completion done) override {
    requests.push_back(paths);
    if (done) done(result);
  }
};

}  // namespace kelvra::platform
