#pragma once

#include <deque>
#include <optional>
#include <vector>

#include "platform/desktop/folder_chooser.h"

namespace kelvra::platform {

// Records every request. With `answer` set it answers at once; otherwise the
// request waits until the test calls finish(), oldest first.
class FakeFolderChooser final : public FolderChooser {
 public:
  std::vector<FolderChooserOptions> requests;
  std::optional<FolderChoice> answer;

  void chooseFolder(const FolderChooserOptions& options, Completion done) override {
    requests.push_back(options);
    if (answer) {
      if (done) done(*answer);
      return;
    }
    m_waiting.push_back(std::move(done));
  }

  std::size_t waitingCount() const { return m_waiting.size(); }
  // Answers the oldest waiting request; false when none waits.
  bool finish(const FolderChoice& choice) {
    if (m_waiting.empty()) return false;
    Completion done = std::move(m_waiting.front());
    m_waiting.pop_front();
    if (done) done(choice);
    return true;
  }

 private:
  std::deque<Completion> m_waiting;
};

}  // namespace kelvra::platform
