#include "store/history_store.h"
#include "web_history/web_history_archive_store.h"

namespace kelvra::web_history {

WebHistoryArchiveStore::PrepareDatabase standardArchivePreparation(std::shared_ptr<PreferencesStore> preferences) {
  return [preferences](const std::filesystem::path& database, const std::filesystem::path& folder) {
    HistoryStore::ensureWebHistorySchema(database);
    HistoryStore::migrateWebHistoryTables(database, folder, preferences.get());
  };
}

}  // namespace kelvra::web_history
