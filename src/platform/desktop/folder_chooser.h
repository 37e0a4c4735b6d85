#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace kelvra::platform {

struct FolderChooserOptions {
  QString title;          // the dialog's title
  QString acceptLabel;    // the label of the accept button (empty: the desktop's own)
  QString currentFolder;  // an absolute path the dialog starts in (empty: the desktop's choice)
};

enum class FolderChoiceStatus {
  chosen,     // `path` holds the chosen folder
  cancelled,  // the user closed the dialog without choosing
  noPortal,   // no desktop portal answered: show the toolkit's own folder dialog
  failed,     // the portal answered but gave no usable folder; see `errorText`
};

struct FolderChoice {
  FolderChoiceStatus status = FolderChoiceStatus::failed;
  QString path;       // local absolute path, only when chosen
  QString errorText;  // a sentence for the user, only when failed
};

// Asks the user to choose one folder through the desktop's own dialog.
// Callers fall back to a Qt Quick Dialogs FolderDialog on noPortal.
class FolderChooser {
 public:
  using Completion = std::function<void(const FolderChoice&)>;
  virtual ~FolderChooser() = default;
  // Returns at once; `done` runs on the main thread once the dialog closes,
  // never from inside this call and never after the chooser is destroyed
  // (destroying it closes open dialogs).
  virtual void chooseFolder(const FolderChooserOptions& options, Completion done) = 0;
};

// The XDG desktop portal's FileChooser on the session bus. Main thread only.
std::unique_ptr<FolderChooser> createLinuxFolderChooser();

}  // namespace kelvra::platform
