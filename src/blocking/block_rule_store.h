#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "blocking/block_models.h"
#include "store/screen_time_data_error.h"

namespace kelvra {

// Rules, per-target states and the audit log in blocking-rules.db. Holds no
// state between calls: every operation resolves the file, ensures the schema
// (tables and indexes are created IF NOT EXISTS), opens its own connection
// (serialized mode, WAL, busy timeout 5 s), runs its statement and closes it.
// Safe to call from any thread; SQLite arbitrates between connections. Every
// SQLite failure is a ScreenTimeDataError (sqlite) with the file's path.
//
// Every record read back carries a canonical target; rows that cannot be read
// (unknown type, bad policy, negative strikes, ...) are skipped silently.
// Targets are written in canonical form too.
class BlockRuleStore {
 public:
  // What a write changed: the rules, or the per-target states.
  enum class Change { rules, states };
  using ChangeObserver = std::function<void(Change)>;
  using ObserverId = std::uint64_t;

  // The file named by KELVRA_BLOCKING_DB_PATH, else blocking-rules.db in the
  // data folder; resolved anew for every operation.
  BlockRuleStore() = default;
  explicit BlockRuleStore(std::filesystem::path databasePath) : m_path(std::move(databasePath)) {}

  // The default location, with its folder created. Throws FileError.
  static std::filesystem::path defaultDatabasePath();
  std::filesystem::path databasePath() const;

  std::vector<BlockRule> fetchRules(bool includeDisabled) const;
  std::optional<BlockRule> fetchRule(const BlockUuid& id) const;
  // Validates the policy first (BlockRuleValidationError, nothing opened).
  void upsertRule(const BlockRule& rule) const;
  void deleteRule(const BlockUuid& id, bool clearState) const;

  std::vector<BlockState> fetchStates() const;
  std::optional<BlockState> fetchState(const BlockTarget& target) const;
  void upsertState(const BlockState& state) const;
  // Deletes the state of the target, also a row stored in a non-canonical
  // spelling of it.
  void deleteState(BlockTargetType type, std::string_view value) const;

  // The audit log keeps the newest events only, as many as any reader asks
  // for (the domain-block enforcer's look-back); each insert drops the rest.
  static constexpr long long kAuditEventsKept = 1000;
  void insertAuditEvent(const BlockAuditEvent& event) const;
  // Newest first; a limit below 0 counts as 0.
  std::vector<BlockAuditEvent> fetchAuditEvents(long long limit) const;

  bool hasEnabledDomainNetworkRules() const;

  // Keeps a connection to the file open until the handle goes. Every call
  // above opens a connection of its own; while no other is open, each one
  // builds the write-ahead log's shared index anew and deletes it on
  // closing, 32 KB written and thrown away, several times per window switch.
  // Throws ScreenTimeDataError.
  std::shared_ptr<const void> holdOpen() const;

  // Process-wide: `observer` is called after every committed write of rules
  // or states through any store of this process (whatever its file), on the
  // writing thread. It must return quickly and must not add or remove
  // observers. Removal waits for a call under way, so an observer never runs
  // once removeChangeObserver has returned. Services that wake only while
  // blocks exist listen here instead of polling the database.
  static ObserverId addChangeObserver(ChangeObserver observer);
  static void removeChangeObserver(ObserverId id);

 private:
  std::filesystem::path resolvedPath() const;

  std::optional<std::filesystem::path> m_path;
};

}  // namespace kelvra
