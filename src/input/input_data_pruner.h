#pragma once

#include <filesystem>
#include <functional>

#include "base/clock.h"

namespace kelvra {

class PreferencesStore;
namespace sql {
class Interrupter;
}

// Deletes raw input rows past their retention (key presses after the user's
// retention, pointer events after half of it) and compacts the file at most
// once a week. The aggregated tables are never pruned. Deletes run with
// secure_delete on and end with a WAL checkpoint so deleted text does not
// linger; the prune and vacuum times are recorded only after the work they
// stand for succeeded.
class InputDataPruner {
 public:
  static constexpr double kPruneInterval = 21600;
  static constexpr double kVacuumInterval = 604800;
  static constexpr const char* kLastVacuumKey = "input_pruner_last_vacuum_ts";

  // `prepareDatabase` returns the path of input-tracking.db with its schema
  // applied, or throws. An interrupted prune (`interrupter`, when given)
  // rolls back what it had not committed and records nothing.
  InputDataPruner(const Clock& clock, PreferencesStore& preferences,
                  std::function<std::filesystem::path()> prepareDatabase, sql::Interrupter* interrupter = nullptr);

  static int effectiveRetentionDays(const PreferencesStore& preferences);
  static int pointerRetentionDays(int retentionDays);

  // No prune is recorded, or the last one is six hours old.
  bool isDue() const;
  // Prunes when due. Returns whether a prune ran and succeeded.
  bool pruneIfDue();
  // Never throws: failures are logged once per prune.
  bool pruneNow();

 private:
  const Clock& m_clock;
  PreferencesStore& m_preferences;
  std::function<std::filesystem::path()> m_prepareDatabase;
  sql::Interrupter* m_interrupter;
};

}  // namespace kelvra
