#pragma once

#include <QStringList>
#include <functional>
#include <memory>

namespace kelvra::platform {

enum class RevealResult {
  shownInFileManager,  // a file manager took the request
  openedFolder,        // none answered; the containing folders were opened instead
  failed,              // nothing could be shown (no absolute path, nothing opened)
};

// Shows files and folders selected in a file-manager window.
class FileRevealer {
 public:
  using Completion = std::function<void(RevealResult)>;
  virtual ~FileRevealer() = default;
  // `paths` are absolute local paths; relative ones are ignored. Returns at
  // once. `done` (may be empty) runs later on the main thread, never from
  // inside this call and never after the revealer is destroyed.
  virtual void reveal(const QStringList& paths, Completion done) = 0;
};

// org.freedesktop.FileManager1 on the session bus; when no file manager
// answers, the folder of each file (or the folder itself) opens through
// QDesktopServices. Main thread only.
std::unique_ptr<FileRevealer> createLinuxFileRevealer();

}  // namespace kelvra::platform
