// Temporary: used only while the store library is not part of the build.
#include <stdexcept>

#include "web_history/web_history_archive_store.h"

namespace kelvra::web_history {

WebHistoryArchiveStore::PrepareDatabase standardArchivePreparation(std::shared_ptr<PreferencesStore>) {
  return [](const std::filesystem::path&, const std::filesystem::path&) {
    throw std::logic_error("the web-history schema is not available in this build");
  };
}

}  // namespace kelvra::web_history
