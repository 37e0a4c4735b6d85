#include "blocking/block_rule_store.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <map>
#include <mutex>

#include "base/data_access.h"
#include "base/file_error.h"
#include "base/paths.h"
#include "blocking/block_target_rules.h"
#include "sql/database.h"

namespace kelvra {
namespace {

using sql::Database;
using sql::SqlError;
using sql::Statement;

struct ChangeObservers {
  std::mutex mutex;
  std::map<BlockRuleStore::ObserverId, BlockRuleStore::ChangeObserver> observers;
  BlockRuleStore::ObserverId next = 1;
};

ChangeObservers& changeObservers() {
  static ChangeObservers registry;
  return registry;
}

void notifyChange(BlockRuleStore::Change change) {
  auto& registry = changeObservers();
  // Held during the calls, so a removal never races a call under way.
  std::lock_guard lock(registry.mutex);
  for (const auto& [id, observer] : registry.observers) observer(change);
}

constexpr std::string_view kSchema = R"sql(
CREATE TABLE IF NOT EXISTS block_rules (
    id TEXT PRIMARY KEY,
    target_type TEXT NOT NULL,
    target_value TEXT NOT NULL,
    target_display_name TEXT,
    policy_json TEXT NOT NULL,
    enabled INTEGER NOT NULL DEFAULT 1,
    enforcement_mode TEXT NOT NULL,
    priority INTEGER NOT NULL DEFAULT 0,
    created_at REAL NOT NULL,
    updated_at REAL NOT NULL,
    UNIQUE(target_type, target_value)
);
CREATE TABLE IF NOT EXISTS block_states (
    target_type TEXT NOT NULL,
    target_value TEXT NOT NULL,
    target_display_name TEXT,
    rule_id TEXT,
    strike_count INTEGER NOT NULL DEFAULT 0,
    blocked_until REAL,
    last_allowed_at REAL,
    last_blocked_at REAL,
    updated_at REAL NOT NULL,
    PRIMARY KEY(target_type, target_value)
);
CREATE TABLE IF NOT EXISTS block_audit_events (
    id TEXT PRIMARY KEY,
    timestamp REAL NOT NULL,
    kind TEXT NOT NULL,
    target_type TEXT,
    target_value TEXT,
    target_display_name TEXT,
    rule_id TEXT,
    message TEXT NOT NULL DEFAULT '',
    metadata_json TEXT NOT NULL DEFAULT '{}'
);
CREATE INDEX IF NOT EXISTS idx_block_rules_target ON block_rules(target_type, target_value);
CREATE INDEX IF NOT EXISTS idx_block_rules_enabled ON block_rules(enabled);
CREATE INDEX IF NOT EXISTS idx_block_rules_enabled_domain_enforcement
    ON block_rules(enabled, target_type, enforcement_mode);
CREATE INDEX IF NOT EXISTS idx_block_states_blocked_until ON block_states(blocked_until);
CREATE INDEX IF NOT EXISTS idx_block_audit_timestamp ON block_audit_events(timestamp);
)sql";

constexpr std::string_view kSelectRules =
    "SELECT id, target_type, target_value, target_display_name, policy_json,\n"
    "       enabled, enforcement_mode, priority, created_at, updated_at\n"
    "FROM block_rules\n";
constexpr std::string_view kEnabledOnly = "WHERE enabled = 1";
constexpr std::string_view kRulesOrder =
    "\nORDER BY priority DESC, updated_at DESC, target_value ASC";
constexpr std::string_view kSelectStates =
    "SELECT target_type, target_value, target_display_name, rule_id, strike_count,\n"
    "       blocked_until, last_allowed_at, last_blocked_at, updated_at\n"
    "FROM block_states\n"
    "ORDER BY updated_at DESC, target_value ASC";
constexpr std::string_view kSelectAudit =
    "SELECT id, timestamp, kind, target_type, target_value, target_display_name,\n"
    "       rule_id, message, metadata_json\n"
    "FROM block_audit_events\n"
    "ORDER BY timestamp DESC\n"
    "LIMIT ?";
constexpr std::string_view kUpsertRule =
    "INSERT INTO block_rules (\n"
    "    id, target_type, target_value, target_display_name, policy_json,\n"
    "    enabled, enforcement_mode, priority, created_at, updated_at\n"
    ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)\n"
    "ON CONFLICT(id) DO UPDATE SET\n"
    "    target_type = excluded.target_type,\n"
    "    target_value = excluded.target_value,\n"
    "    target_display_name = excluded.target_display_name,\n"
    "    policy_json = excluded.policy_json,\n"
    "    enabled = excluded.enabled,\n"
    "    enforcement_mode = excluded.enforcement_mode,\n"
    "    priority = excluded.priority,\n"
    "    updated_at = excluded.updated_at";
constexpr std::string_view kUpsertState =
    "INSERT INTO block_states (\n"
    "    target_type, target_value, target_display_name, rule_id, strike_count,\n"
    "    blocked_until, last_allowed_at, last_blocked_at, updated_at\n"
    ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)\n"
    "ON CONFLICT(target_type, target_value) DO UPDATE SET\n"
    "    target_display_name = excluded.target_display_name,\n"
    "    rule_id = excluded.rule_id,\n"
    "    strike_count = excluded.strike_count,\n"
    "    blocked_until = excluded.blocked_until,\n"
    "    last_allowed_at = excluded.last_allowed_at,\n"
    "    last_blocked_at = excluded.last_blocked_at,\n"
    "    updated_at = excluded.updated_at";
constexpr std::string_view kInsertAudit =
    "INSERT INTO block_audit_events (\n"
    "    id, timestamp, kind, target_type, target_value, target_display_name,\n"
    "    rule_id, message, metadata_json\n"
    ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";
// Ties at the boundary stay: never fewer than the newest kAuditEventsKept.
constexpr std::string_view kPruneAudit =
    "DELETE FROM block_audit_events\n"
    "WHERE timestamp < (SELECT timestamp FROM block_audit_events\n"
    "                   ORDER BY timestamp DESC LIMIT 1 OFFSET ?)";
constexpr std::string_view kDeleteRule = "DELETE FROM block_rules WHERE id = ?";
constexpr std::string_view kSelectStateValues =
    "SELECT target_value FROM block_states WHERE target_type = ? ORDER BY target_value";
constexpr std::string_view kDeleteState =
    "DELETE FROM block_states WHERE target_type = ? AND target_value = ?";
constexpr std::string_view kHasDomainNetworkRules =
    "SELECT 1\nFROM block_rules\nWHERE enabled = 1\n  AND target_type = ?\n  AND enforcement_mode "
    "= ?\nLIMIT 1";

// SQLite's own message: the handle's when there is one, else the text after
// the wrapper's "context: " prefix.
std::string sqliteMessage(const Database* db, const SqlError& error) {
  if (db && db->handle()) {
    const char* message = sqlite3_errmsg(db->handle());
    if (message && *message) return message;
  }
  std::string text = error.what();
  if (const auto colon = text.rfind(": "); colon != std::string::npos)
    text = text.substr(colon + 2);
  return text.empty() ? "Unknown SQLite error" : text;
}

void ensureSchema(const std::filesystem::path& path) {
  std::optional<Database> db;
  try {
    sql::OpenOptions options;
    options.mode = sql::OpenMode::ReadWriteCreate;
    db.emplace(Database::open(path, options));
  } catch (const SqlError&) {
    throw ScreenTimeDataError::sqlite(path.string(), "Failed to open blocking rules database");
  }
  try {
    try {
      db->execute("PRAGMA journal_mode=WAL");
    } catch (const SqlError&) {
      // WAL is a preference; a file system without shared memory keeps going.
    }
    db->execute(kSchema);
  } catch (const SqlError& error) {
    throw ScreenTimeDataError::sqlite(path.string(), sqliteMessage(&*db, error));
  }
}

// Runs `body` with an open connection; every SQLite failure becomes a
// ScreenTimeDataError carrying the path.
template <typename Body>
auto withDatabase(const std::filesystem::path& path, bool readOnly, Body&& body) {
  ensureSchema(path);
  std::optional<Database> db;
  try {
    sql::OpenOptions options;
    options.mode = readOnly ? sql::OpenMode::ReadOnly : sql::OpenMode::ReadWriteCreate;
    db.emplace(Database::open(path, options));
  } catch (const SqlError& error) {
    throw ScreenTimeDataError::sqlite(path.string(), sqliteMessage(nullptr, error));
  }
  try {
    return body(*db);
  } catch (const SqlError& error) {
    throw ScreenTimeDataError::sqlite(path.string(), sqliteMessage(&*db, error));
  }
}

std::optional<std::string> textColumn(const Statement& statement, int column) {
  if (statement.columnType(column) != SQLITE_TEXT) return std::nullopt;
  return statement.columnText(column);
}

double dateColumn(const Statement& statement, int column) {
  return statement.isNull(column) ? 0.0 : statement.columnDouble(column);
}

std::optional<double> optionalDateColumn(const Statement& statement, int column) {
  if (statement.isNull(column)) return std::nullopt;
  return statement.columnDouble(column);
}

std::optional<std::int32_t> int32Column(const Statement& statement, int column) {
  const auto value = statement.columnInt64(column);
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

std::optional<BlockUuid> uuidColumn(const Statement& statement, int column) {
  const auto text = textColumn(statement, column);
  return text ? BlockUuid::parse(*text) : std::nullopt;
}

// The target rebuilt from stored text; a row whose value no longer
// normalises is unreadable.
std::optional<BlockTarget> targetFromColumns(BlockTargetType type, const std::string& value,
                                             std::optional<std::string> displayName) {
  try {
    return BlockTarget::make(type, value, displayName);
  } catch (const BlockRuleValidationError&) {
    return std::nullopt;
  }
}

std::optional<BlockRule> decodeRule(const Statement& row) {
  const auto id = uuidColumn(row, 0);
  const auto typeText = textColumn(row, 1);
  const auto value = textColumn(row, 2);
  const auto policyText = textColumn(row, 4);
  const auto modeText = textColumn(row, 6);
  if (!id || !typeText || !value || !policyText || !modeText) return std::nullopt;
  const auto type = blockTargetTypeFromRaw(*typeText);
  const auto mode = blockEnforcementModeFromRaw(*modeText);
  if (!type || !mode) return std::nullopt;
  BlockRule rule;
  try {
    rule.policy = blockPolicyFromJson(nlohmann::json::parse(*policyText));
    rule.policy.validate();
  } catch (const std::exception&) {
    return std::nullopt;
  }
  auto target = targetFromColumns(*type, *value, textColumn(row, 3));
  const auto priority = int32Column(row, 7);
  if (!target || !priority) return std::nullopt;
  rule.id = *id;
  rule.target = std::move(*target);
  rule.enabled = row.columnInt64(5) != 0;
  rule.enforcementMode = *mode;
  rule.priority = *priority;
  rule.createdAt = dateColumn(row, 8);
  rule.updatedAt = dateColumn(row, 9);
  return rule;
}

std::optional<BlockState> decodeState(const Statement& row) {
  const auto typeText = textColumn(row, 0);
  const auto value = textColumn(row, 1);
  if (!typeText || !value) return std::nullopt;
  const auto type = blockTargetTypeFromRaw(*typeText);
  if (!type) return std::nullopt;
  auto target = targetFromColumns(*type, *value, textColumn(row, 2));
  const auto strikes = int32Column(row, 4);
  if (!target || !strikes || *strikes < 0) return std::nullopt;
  BlockState state;
  state.target = std::move(*target);
  state.ruleID = uuidColumn(row, 3);
  state.strikeCount = *strikes;
  state.blockedUntil = optionalDateColumn(row, 5);
  state.lastAllowedAt = optionalDateColumn(row, 6);
  state.lastBlockedAt = optionalDateColumn(row, 7);
  state.updatedAt = dateColumn(row, 8);
  return state;
}

std::optional<BlockAuditEvent> decodeAuditEvent(const Statement& row) {
  const auto id = uuidColumn(row, 0);
  const auto kindText = textColumn(row, 2);
  if (!id || !kindText) return std::nullopt;
  const auto kind = blockAuditEventKindFromRaw(*kindText);
  if (!kind) return std::nullopt;
  BlockAuditEvent event;
  event.id = *id;
  event.kind = *kind;
  event.timestamp = dateColumn(row, 1);
  const auto typeText = textColumn(row, 3);
  const auto type = typeText ? blockTargetTypeFromRaw(*typeText) : std::nullopt;
  if (type && !row.isNull(4)) {
    auto target = targetFromColumns(*type, row.columnText(4), textColumn(row, 5));
    if (!target) return std::nullopt;
    event.target = std::move(*target);
  }
  event.ruleID = uuidColumn(row, 6);
  event.message = row.isNull(7) ? std::string() : row.columnText(7);
  const std::string metadata = row.isNull(8) ? "{}" : row.columnText(8);
  try {
    event.metadata = nlohmann::json::parse(metadata).get<std::map<std::string, std::string>>();
  } catch (const std::exception&) {
    event.metadata.clear();
  }
  return event;
}

std::filesystem::path expandHome(const std::string& text) {
  if (text == "~") return homeDirectory();
  if (text.rfind("~/", 0) == 0) return homeDirectory() / text.substr(2);
  return text;
}

std::string canonicalValue(BlockTargetType type, std::string_view value) {
  try {
    return BlockTarget::normalizedValue(value, type).value;
  } catch (const BlockRuleValidationError&) {
    return std::string(value);
  }
}

// The stored texts of the state rows whose value normalises to `canonical`.
std::vector<std::string> storedSpellings(Database& db, BlockTargetType type,
                                         const std::string& canonical) {
  std::vector<std::string> matches;
  auto select = db.prepare(kSelectStateValues);
  select.bind(1, rawValue(type));
  while (select.step()) {
    if (select.columnType(0) != SQLITE_TEXT) continue;
    auto stored = select.columnText(0);
    if (stored == canonical || canonicalValue(type, stored) == canonical)
      matches.push_back(std::move(stored));
  }
  return matches;
}

void deleteStoredState(Database& db, BlockTargetType type, const std::string& storedValue) {
  auto remove = db.prepare(kDeleteState);
  remove.bind(1, rawValue(type)).bind(2, storedValue);
  remove.run();
}

}  // namespace

std::filesystem::path BlockRuleStore::defaultDatabasePath() {
  if (const char* variable = std::getenv("KELVRA_BLOCKING_DB_PATH")) {
    if (auto trimmed = trimmedNonEmpty(variable)) {
      auto path = expandHome(*trimmed);
      if (path.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        if (ec) throw FileError("create folder", path.parent_path(), ec.value());
      }
      return path;
    }
  }
  return dataDirectory() / "blocking-rules.db";
}

std::filesystem::path BlockRuleStore::databasePath() const {
  return resolvedPath();
}

std::filesystem::path BlockRuleStore::resolvedPath() const {
  if (m_path) {
    if (m_path->has_parent_path()) {
      std::error_code ec;
      std::filesystem::create_directories(m_path->parent_path(), ec);
      if (ec) throw FileError("create folder", m_path->parent_path(), ec.value());
    }
    return *m_path;
  }
  return defaultDatabasePath();
}

std::vector<BlockRule> BlockRuleStore::fetchRules(bool includeDisabled) const {
  KELVRA_CHECK_DATA_SCOPE("BlockRuleStore.fetchRules");
  std::string query(kSelectRules);
  if (!includeDisabled) query += kEnabledOnly;
  query += kRulesOrder;
  return withDatabase(resolvedPath(), false, [&](Database& db) {
    auto statement = db.prepare(query);
    std::vector<BlockRule> rules;
    while (statement.step()) {
      if (auto rule = decodeRule(statement)) rules.push_back(std::move(*rule));
    }
    return rules;
  });
}

std::optional<BlockRule> BlockRuleStore::fetchRule(const BlockUuid& id) const {
  for (auto& rule : fetchRules(true)) {
    if (rule.id == id) return std::move(rule);
  }
  return std::nullopt;
}

void BlockRuleStore::upsertRule(const BlockRule& rule) const {
  rule.policy.validate();
  // Stored targets are canonical, whoever built the record.
  const auto target =
      BlockTarget::make(rule.target.type, rule.target.value, rule.target.displayName);
  const std::string policyJson = toJson(rule.policy).dump();
  withDatabase(resolvedPath(), false, [&](Database& db) {
    auto statement = db.prepare(kUpsertRule);
    statement.bind(1, rule.id.text())
        .bind(2, rawValue(target.type))
        .bind(3, target.value)
        .bind(4, rule.target.displayName)
        .bind(5, policyJson)
        .bind(6, rule.enabled ? 1 : 0)
        .bind(7, rawValue(rule.enforcementMode))
        .bind(8, static_cast<std::int64_t>(rule.priority))
        .bind(9, rule.createdAt)
        .bind(10, rule.updatedAt);
    statement.run();
  });
  notifyChange(Change::rules);
}

void BlockRuleStore::deleteRule(const BlockUuid& id, bool clearState) const {
  std::optional<BlockRule> rule;
  if (clearState) rule = fetchRule(id);
  withDatabase(resolvedPath(), false, [&](Database& db) {
    auto statement = db.prepare(kDeleteRule);
    statement.bind(1, id.text());
    statement.run();
  });
  notifyChange(Change::rules);
  if (rule) deleteState(rule->target.type, rule->target.value);
}

std::vector<BlockState> BlockRuleStore::fetchStates() const {
  KELVRA_CHECK_DATA_SCOPE("BlockRuleStore.fetchStates");
  return withDatabase(resolvedPath(), false, [&](Database& db) {
    auto statement = db.prepare(kSelectStates);
    std::vector<BlockState> states;
    while (statement.step()) {
      if (auto state = decodeState(statement)) states.push_back(std::move(*state));
    }
    return states;
  });
}

std::optional<BlockState> BlockRuleStore::fetchState(const BlockTarget& target) const {
  for (auto& state : fetchStates()) {
    if (state.target == target) return std::move(state);
  }
  return std::nullopt;
}

void BlockRuleStore::upsertState(const BlockState& state) const {
  const auto value = canonicalValue(state.target.type, state.target.value);
  withDatabase(resolvedPath(), false, [&](Database& db) {
    sql::Transaction transaction(db);
    // A row of the same target in another spelling (written by an older
    // build) would otherwise survive beside the canonical one.
    for (const auto& stored : storedSpellings(db, state.target.type, value)) {
      if (stored != value) deleteStoredState(db, state.target.type, stored);
    }
    auto statement = db.prepare(kUpsertState);
    statement.bind(1, rawValue(state.target.type))
        .bind(2, value)
        .bind(3, state.target.displayName)
        .bind(4, state.ruleID ? std::optional<std::string>(state.ruleID->text()) : std::nullopt)
        .bind(5, static_cast<std::int64_t>(state.strikeCount))
        .bind(6, state.blockedUntil)
        .bind(7, state.lastAllowedAt)
        .bind(8, state.lastBlockedAt)
        .bind(9, state.updatedAt);
    statement.run();
    transaction.commit();
  });
  notifyChange(Change::states);
}

void BlockRuleStore::deleteState(BlockTargetType type, std::string_view value) const {
  const auto wanted = canonicalValue(type, value);
  withDatabase(resolvedPath(), false, [&](Database& db) {
    sql::Transaction transaction(db);
    // Rows are matched on their normalised value, so one written in another
    // spelling of the same target goes as well.
    auto stored = storedSpellings(db, type, wanted);
    if (std::find(stored.begin(), stored.end(), value) == stored.end()) stored.emplace_back(value);
    for (const auto& each : stored) deleteStoredState(db, type, each);
    transaction.commit();
  });
  notifyChange(Change::states);
}

void BlockRuleStore::insertAuditEvent(const BlockAuditEvent& event) const {
  const std::string metadataJson = nlohmann::json(event.metadata).dump();
  withDatabase(resolvedPath(), false, [&](Database& db) {
    auto statement = db.prepare(kInsertAudit);
    statement.bind(1, event.id.text()).bind(2, event.timestamp).bind(3, rawValue(event.kind));
    if (event.target) {
      statement.bind(4, rawValue(event.target->type))
          .bind(5, event.target->value)
          .bind(6, event.target->displayName);
    } else {
      statement.bindNull(4).bindNull(5).bindNull(6);
    }
    statement
        .bind(7, event.ruleID ? std::optional<std::string>(event.ruleID->text()) : std::nullopt)
        .bind(8, event.message)
        .bind(9, metadataJson);
    sql::Transaction transaction(db);
    statement.run();
    auto prune = db.prepare(kPruneAudit);
    prune.bind(1, static_cast<std::int64_t>(kAuditEventsKept - 1));
    prune.run();
    transaction.commit();
  });
}

std::shared_ptr<const void> BlockRuleStore::holdOpen() const {
  return withDatabase(resolvedPath(), false, [](Database& db) -> std::shared_ptr<const void> {
    {
      // A read maps the shared index; the connection keeps it until it closes.
      auto statement = db.prepare("SELECT COUNT(*) FROM sqlite_master");
      statement.step();
    }
    return std::make_shared<Database>(std::move(db));
  });
}

std::vector<BlockAuditEvent> BlockRuleStore::fetchAuditEvents(long long limit) const {
  KELVRA_CHECK_DATA_SCOPE("BlockRuleStore.fetchAuditEvents");
  return withDatabase(resolvedPath(), false, [&](Database& db) {
    auto statement = db.prepare(kSelectAudit);
    statement.bind(1, static_cast<std::int64_t>(limit < 0 ? 0 : limit));
    std::vector<BlockAuditEvent> events;
    while (statement.step()) {
      if (auto event = decodeAuditEvent(statement)) events.push_back(std::move(*event));
    }
    return events;
  });
}

bool BlockRuleStore::hasEnabledDomainNetworkRules() const {
  KELVRA_CHECK_DATA_SCOPE("BlockRuleStore.hasEnabledDomainNetworkRules");
  return withDatabase(resolvedPath(), true, [&](Database& db) {
    auto statement = db.prepare(kHasDomainNetworkRules);
    statement.bind(1, rawValue(BlockTargetType::domain))
        .bind(2, rawValue(BlockEnforcementMode::domainNetwork));
    return statement.step();
  });
}

BlockRuleStore::ObserverId BlockRuleStore::addChangeObserver(ChangeObserver observer) {
  auto& registry = changeObservers();
  std::lock_guard lock(registry.mutex);
  const auto id = registry.next++;
  registry.observers.emplace(id, std::move(observer));
  return id;
}

void BlockRuleStore::removeChangeObserver(ObserverId id) {
  auto& registry = changeObservers();
  std::lock_guard lock(registry.mutex);
  registry.observers.erase(id);
}

}  // namespace kelvra
