#include "blocking/block_rule_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/paths.h"
#include "blocking/blocking_rule_storing.h"
#include "sql/database.h"
#include "tests/support/file_corruption.h"
#include "tests/support/temp_dir.h"

namespace kelvra {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

BlockRule makeRule(BlockTargetType type, const std::string& value, std::int32_t priority = 0,
                   double updatedAt = 10) {
  BlockRule rule;
  rule.id = BlockUuid::random();
  rule.target = BlockTarget::make(type, value);
  rule.enforcementMode = BlockEnforcementMode::domainNetwork;
  rule.priority = priority;
  rule.createdAt = 1;
  rule.updatedAt = updatedAt;
  return rule;
}

class BlockRuleStoreTest : public ::testing::Test {
 protected:
  sql::Database raw() {
    sql::OpenOptions options;
    options.mode = sql::OpenMode::ReadWrite;
    return sql::Database::open(path, options);
  }

  TempDir dir;
  std::filesystem::path path = dir / "blocking-rules.db";
  BlockRuleStore store{path};
};

TEST_F(BlockRuleStoreTest, FirstCallCreatesSchemaPrivately) {
  EXPECT_FALSE(store.hasEnabledDomainNetworkRules());
  auto db = raw();
  for (const char* table : {"block_rules", "block_states", "block_audit_events"})
    EXPECT_TRUE(db.tableExists(table));
  auto indexes = db.prepare(
      "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name LIKE 'idx_block_%'");
  ASSERT_TRUE(indexes.step());
  EXPECT_EQ(indexes.columnInt(0), 5);
  EXPECT_EQ(testing::permissionsOf(path), 0600u);
}

TEST_F(BlockRuleStoreTest, RulesRoundTripInStoredOrder) {
  auto low = makeRule(BlockTargetType::domain, "low.com", 0, 50);
  auto olderHigh = makeRule(BlockTargetType::app, "com.example.Editor", 5, 10);
  auto newerHigh = makeRule(BlockTargetType::category, "Social  Media", 5, 20);
  newerHigh.policy.decayBehavior = BlockDecayBehavior::stepDownAfterIdle;
  newerHigh.policy.decayIntervalSeconds = 90.5;
  auto disabled = makeRule(BlockTargetType::domain, "off.com", 9, 10);
  disabled.enabled = false;
  for (const auto& rule : {low, olderHigh, newerHigh, disabled}) store.upsertRule(rule);

  const auto all = store.fetchRules(true);
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0], disabled);
  EXPECT_EQ(all[1], newerHigh);
  EXPECT_EQ(all[1].target.value, "social media");
  EXPECT_EQ(all[1].target.displayName, "Social Media");
  EXPECT_EQ(all[2], olderHigh);
  EXPECT_EQ(all[3], low);
  EXPECT_EQ(store.fetchRules(false).size(), 3u);
  EXPECT_EQ(store.fetchRule(low.id), low);
  EXPECT_TRUE(store.hasEnabledDomainNetworkRules());
}

TEST_F(BlockRuleStoreTest, UpsertUpdatesInPlaceAndRefusesDuplicateTargets) {
  auto rule = makeRule(BlockTargetType::domain, "example.com");
  store.upsertRule(rule);
  auto changed = rule;
  changed.createdAt = 999;
  changed.priority = 7;
  changed.enabled = false;
  changed.updatedAt = 30;
  store.upsertRule(changed);
  auto read = store.fetchRule(rule.id);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->priority, 7);
  EXPECT_FALSE(read->enabled);
  EXPECT_EQ(read->createdAt, rule.createdAt);  // kept

  auto duplicate = makeRule(BlockTargetType::domain, "www.Example.com");
  try {
    store.upsertRule(duplicate);
    FAIL();
  } catch (const ScreenTimeDataError& error) {
    EXPECT_NE(error.message().find("UNIQUE constraint failed"), std::string::npos) << error.what();
    EXPECT_EQ(std::string(error.what()),
              "SQLite error for " + path.string() + ": " + error.message());
  }
  EXPECT_EQ(store.fetchRules(true).size(), 1u);
}

TEST(BlockRuleStoreValidation, InvalidPolicyNeverOpensTheFile) {
  TempDir dir;
  BlockRuleStore store(dir / "never.db");
  auto rule = makeRule(BlockTargetType::domain, "example.com");
  rule.policy.multiplier = 0.5;
  try {
    store.upsertRule(rule);
    FAIL();
  } catch (const BlockRuleValidationError& error) {
    EXPECT_STREQ(error.what(), "Block multiplier must be at least 1.0.");
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "never.db"));
}

TEST_F(BlockRuleStoreTest, UnreadableRowsAreSkipped) {
  store.fetchStates();
  const auto good = makeRule(BlockTargetType::domain, "good.com");
  store.upsertRule(good);
  auto db = raw();
  const char* insertRule =
      "INSERT INTO block_rules (id, target_type, target_value, target_display_name, policy_json, "
      "enabled, "
      "enforcement_mode, priority, created_at, updated_at) VALUES (?, ?, ?, NULL, ?, 1, ?, 0, 1, "
      "1)";
  const std::string validPolicy = toJson(BlockPolicy::defaultPolicy()).dump();
  struct BadRule {
    std::string id, type, value, policy, mode;
  };
  const BadRule bad[] = {
      {BlockUuid::random().text(), "domain", "a.com", "{not json", "monitorOnly"},
      {BlockUuid::random().text(), "domain", "b.com",
       R"({"baseDurationSeconds":60,"multiplier":0.5,)"
       R"("maxDurationSeconds":100,"decayBehavior":"none",)"
       R"("gracePeriodSeconds":0,"minimumSessionSeconds":0})",
       "monitorOnly"},
      {BlockUuid::random().text(), "domain", "   ", validPolicy, "monitorOnly"},
      {"not-a-uuid", "domain", "d.com", validPolicy, "monitorOnly"},
      {BlockUuid::random().text(), "website", "e.com", validPolicy, "monitorOnly"},
      {BlockUuid::random().text(), "domain", "f.com", validPolicy, "sometimes"},
  };
  for (const auto& row : bad) {
    auto statement = db.prepare(insertRule);
    statement.bind(1, row.id)
        .bind(2, row.type)
        .bind(3, row.value)
        .bind(4, row.policy)
        .bind(5, row.mode);
    statement.run();
  }
  const auto rules = store.fetchRules(true);
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_EQ(rules[0].id, good.id);

  db.execute(
      "INSERT INTO block_states (target_type, target_value, strike_count, updated_at) VALUES "
      "('domain', 'neg.com', -1, 1), ('domain', 'ok.com', 2, 7), ('app', '  ', 0, 1);"
      "UPDATE block_states SET rule_id = 'garbage' WHERE target_value = 'ok.com';");
  const auto states = store.fetchStates();
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0].target.value, "ok.com");
  EXPECT_FALSE(states[0].ruleID);
  EXPECT_EQ(states[0].updatedAt, 7.0);

  db.execute(
      "INSERT INTO block_audit_events (id, timestamp, kind, metadata_json) VALUES "
      "('00000000-0000-0000-0000-000000000001', 3, 'blockStarted', '[1,2]'),"
      "('00000000-0000-0000-0000-000000000002', 2, 'somethingElse', '{}'),"
      "('00000000-0000-0000-0000-000000000003', 1, 'blockDenied', '{\"a\":\"b\"}');");
  const auto events = store.fetchAuditEvents(10);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_TRUE(events[0].metadata.empty());
  EXPECT_EQ(events[1].metadata, (std::map<std::string, std::string>{{"a", "b"}}));
}

TEST_F(BlockRuleStoreTest, StatesRoundTripAndUpsertKeepsOneRow) {
  BlockState state{BlockTarget::make(BlockTargetType::app, "Com.Example.App"),
                   BlockUuid::random(),
                   3,
                   200.0,
                   100.0,
                   100.0,
                   100.0};
  store.upsertState(state);
  state.strikeCount = 4;
  state.blockedUntil.reset();
  state.ruleID.reset();
  state.updatedAt = 300;
  store.upsertState(state);
  const auto states = store.fetchStates();
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0], state);
  EXPECT_EQ(states[0].target.displayName, "Com.Example.App");
  EXPECT_EQ(store.fetchState(BlockTarget{BlockTargetType::app, "com.example.app", std::nullopt}),
            state);
}

TEST_F(BlockRuleStoreTest, DeleteStateMatchesNonCanonicalStoredValue) {
  store.fetchStates();
  raw().execute(
      "INSERT INTO block_states (target_type, target_value, strike_count, updated_at) VALUES "
      "('domain', ' WWW.Example.com ', 1, 1), ('domain', 'other.com', 1, 1), ('app', "
      "'example.com', 1, 1)");
  const auto before = store.fetchStates();
  ASSERT_EQ(before.size(), 3u);
  store.deleteState(BlockTargetType::domain, "example.com");
  const auto after = store.fetchStates();
  ASSERT_EQ(after.size(), 2u);
  for (const auto& state : after)
    EXPECT_FALSE(state.target.type == BlockTargetType::domain &&
                 state.target.value == "example.com");
  EXPECT_NO_THROW(store.deleteState(BlockTargetType::domain, "missing.com"));
}

TEST_F(BlockRuleStoreTest, UpsertStateReplacesAnOldSpellingOfTheTarget) {
  store.fetchStates();
  raw().execute(
      "INSERT INTO block_states (target_type, target_value, strike_count, blocked_until, "
      "updated_at) VALUES "
      "('domain', 'WWW.Example.com', 4, 9999, 1)");
  BlockState state{BlockTarget::make(BlockTargetType::domain, "example.com"),
                   std::nullopt,
                   5,
                   std::nullopt,
                   2.0,
                   2.0,
                   2.0};
  store.upsertState(state);
  const auto states = store.fetchStates();
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0], state);
}

TEST_F(BlockRuleStoreTest, DeleteRuleWithAndWithoutState) {
  auto rule = makeRule(BlockTargetType::domain, "example.com");
  store.upsertRule(rule);
  store.upsertState(BlockState{rule.target, rule.id, 1, 5.0, 1.0, 1.0, 1.0});
  store.deleteRule(rule.id, false);
  EXPECT_TRUE(store.fetchRules(true).empty());
  EXPECT_EQ(store.fetchStates().size(), 1u);

  store.upsertRule(rule);
  store.deleteRule(rule.id, true);
  EXPECT_TRUE(store.fetchRules(true).empty());
  EXPECT_TRUE(store.fetchStates().empty());
}

TEST_F(BlockRuleStoreTest, WritesOfRulesAndStatesReachChangeObserversUntilRemoved) {
  std::vector<BlockRuleStore::Change> seen;
  const auto id = BlockRuleStore::addChangeObserver(
      [&](BlockRuleStore::Change change) { seen.push_back(change); });
  auto rule = makeRule(BlockTargetType::domain, "example.com");
  store.upsertRule(rule);
  store.upsertState(BlockState{rule.target, rule.id, 1, 5.0, 1.0, 1.0, 1.0});
  store.fetchRules(true);
  store.fetchStates();
  store.insertAuditEvent(BlockAuditEvent{BlockUuid::random(),
                                         1,
                                         BlockAuditEventKind::accessObserved,
                                         rule.target,
                                         std::nullopt,
                                         "Access observed",
                                         {}});
  store.deleteRule(rule.id, true);
  using Change = BlockRuleStore::Change;
  EXPECT_EQ(seen,
            (std::vector<Change>{Change::rules, Change::states, Change::rules, Change::states}));

  // A failed write tells nobody.
  auto invalid = makeRule(BlockTargetType::domain, "bad.com");
  invalid.policy.multiplier = 0.5;
  EXPECT_ANY_THROW(store.upsertRule(invalid));
  EXPECT_EQ(seen.size(), 4u);

  BlockRuleStore::removeChangeObserver(id);
  store.upsertRule(rule);
  EXPECT_EQ(seen.size(), 4u);
}

TEST_F(BlockRuleStoreTest, AuditEventsNewestFirstWithLimit) {
  for (int i = 0; i < 5; ++i) {
    BlockAuditEvent event{BlockUuid::random(),
                          static_cast<double>(i),
                          BlockAuditEventKind::accessObserved,
                          BlockTarget::make(BlockTargetType::domain, "example.com"),
                          std::nullopt,
                          "Access observed",
                          {{"n", std::to_string(i)}}};
    store.insertAuditEvent(event);
  }
  BlockAuditEvent deleted;
  deleted.id = BlockUuid::random();
  deleted.timestamp = 10;
  deleted.kind = BlockAuditEventKind::ruleDeleted;
  store.insertAuditEvent(deleted);
  EXPECT_TRUE(store.fetchAuditEvents(0).empty());
  EXPECT_TRUE(store.fetchAuditEvents(-5).empty());
  const auto events = store.fetchAuditEvents(3);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].timestamp, 10);
  EXPECT_FALSE(events[0].target);
  EXPECT_EQ(events[1].metadata.at("n"), "4");
  EXPECT_EQ(events[1].target->value, "example.com");
  EXPECT_EQ(store.fetchAuditEvents(1000).size(), 6u);
}

TEST_F(BlockRuleStoreTest, AuditLogKeepsOnlyTheNewestEventsThatAreRead) {
  // A log already past its bound (an earlier build kept every event): one
  // event per second, and a second event at the second that ends up on the
  // boundary.
  store.fetchAuditEvents(1);  // creates the schema
  constexpr long long kept = BlockRuleStore::kAuditEventsKept;
  {
    auto db = raw();
    db.execute(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kept + 1) +
        ") INSERT INTO block_audit_events (id, timestamp, kind, message) "
        "SELECT printf('00000000-0000-4000-8000-%012d', i), i, 'accessObserved', 'Access observed' FROM n;"
        "INSERT INTO block_audit_events (id, timestamp, kind, message) "
        "VALUES ('00000000-0000-4000-9000-000000000003', 3, 'accessObserved', '');");
  }
  BlockAuditEvent newest;
  newest.id = BlockUuid::random();
  newest.timestamp = 5000;
  newest.kind = BlockAuditEventKind::ruleDeleted;
  store.insertAuditEvent(newest);

  // Every event a reader asks for is still there, the tie at the boundary too;
  // only the older ones are gone.
  const auto events = store.fetchAuditEvents(2 * kept);
  ASSERT_EQ(events.size(), static_cast<std::size_t>(kept + 1));
  EXPECT_EQ(events.front().timestamp, 5000);
  EXPECT_EQ(events.back().timestamp, 3);
  EXPECT_EQ(events[events.size() - 2].timestamp, 3);
}

// The shared index of the write-ahead log survives the store's own calls
// only while a connection is held: otherwise each call writes it anew.
TEST_F(BlockRuleStoreTest, HeldOpenTheLogIndexIsNotRebuiltByEveryCall) {
  const auto shm = std::filesystem::path(path.string() + "-shm");
  const auto inodeOf = [](const std::filesystem::path& file) {
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 ? info.st_ino : 0;
  };
  BlockAuditEvent event;
  event.timestamp = 1;
  event.kind = BlockAuditEventKind::accessObserved;
  store.fetchRules(true);
  EXPECT_FALSE(std::filesystem::exists(shm)) << "closing the last connection removes it";

  {
    const auto held = store.holdOpen();
    const auto inode = inodeOf(shm);
    ASSERT_NE(inode, 0u);
    for (int i = 0; i < 3; ++i) {
      event.id = BlockUuid::random();
      store.insertAuditEvent(event);
      store.fetchRules(true);
      EXPECT_EQ(inodeOf(shm), inode);
    }
    EXPECT_EQ(store.fetchAuditEvents(10).size(), 3u);
  }
  EXPECT_FALSE(std::filesystem::exists(shm));
  EXPECT_EQ(store.fetchAuditEvents(10).size(), 3u);
}

TEST_F(BlockRuleStoreTest, ExistingDatabaseGainsMissingIndexesAndKeepsRows) {
  // A file from an earlier build: the tables without the newer index.
  {
    sql::OpenOptions options;
    options.mode = sql::OpenMode::ReadWriteCreate;
    auto db = sql::Database::open(path, options);
    db.execute(
        "CREATE TABLE block_rules (id TEXT PRIMARY KEY, target_type TEXT NOT NULL, target_value "
        "TEXT NOT NULL,"
        " target_display_name TEXT, policy_json TEXT NOT NULL, enabled INTEGER NOT NULL DEFAULT 1,"
        " enforcement_mode TEXT NOT NULL, priority INTEGER NOT NULL DEFAULT 0, created_at REAL NOT "
        "NULL,"
        " updated_at REAL NOT NULL, UNIQUE(target_type, target_value));");
    auto insert = db.prepare(
        "INSERT INTO block_rules (id, target_type, target_value, policy_json, enforcement_mode, "
        "created_at, "
        "updated_at) VALUES (?, 'domain', 'Example.com', ?, 'domainNetwork', 1, 2)");
    insert.bind(1, BlockUuid::random().text()).bind(2, toJson(BlockPolicy::defaultPolicy()).dump());
    insert.run();
  }
  EXPECT_TRUE(store.hasEnabledDomainNetworkRules());
  const auto rules = store.fetchRules(true);
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_EQ(rules[0].target.value, "example.com");
  auto db = raw();
  EXPECT_TRUE(db.tableExists("block_audit_events"));
  auto index = db.prepare(
      "SELECT 1 FROM sqlite_master WHERE name = 'idx_block_rules_enabled_domain_enforcement'");
  EXPECT_TRUE(index.step());
}

TEST_F(BlockRuleStoreTest, CorruptFileGivesStoreErrorAndIsLeftAlone) {
  store.upsertRule(makeRule(BlockTargetType::domain, "example.com"));
  std::filesystem::remove(dir / "blocking-rules.db-wal");
  std::filesystem::remove(dir / "blocking-rules.db-shm");
  testing::corruptSqliteHeader(path);
  const auto bytes = testing::readFile(path);
  EXPECT_THROW(store.fetchRules(true), ScreenTimeDataError);
  BlockState state;
  state.target = BlockTarget::make(BlockTargetType::app, "x");
  EXPECT_THROW(store.upsertState(state), ScreenTimeDataError);
  EXPECT_EQ(testing::readFile(path), bytes);
}

TEST(BlockRuleStorePath, EnvironmentVariableAndDefault) {
  const auto home = homeDirectory();
  {
    ScopedEnv env("KELVRA_BLOCKING_DB_PATH", "  ~/nested/deeper/rules.db \n");
    BlockRuleStore store;
    EXPECT_EQ(store.databasePath(), home / "nested/deeper/rules.db");
    EXPECT_FALSE(store.hasEnabledDomainNetworkRules());
    EXPECT_TRUE(std::filesystem::exists(home / "nested/deeper/rules.db"));
  }
  {
    ScopedEnv env("KELVRA_BLOCKING_DB_PATH", "   ");
    EXPECT_EQ(BlockRuleStore().databasePath(), xdgDataHome() / "kelvra" / "blocking-rules.db");
    EXPECT_EQ(testing::permissionsOf(xdgDataHome() / "kelvra"), 0700u);
  }
}

}  // namespace
}  // namespace kelvra

namespace kelvra {
namespace {

TEST(LiveBlockingRuleStore, ForwardsToTheStore) {
  testing::TempDir dir;
  auto store = std::make_shared<BlockRuleStore>(dir / "rules.db");
  LiveBlockingRuleStore live(store);
  const auto rule = makeRule(BlockTargetType::domain, "example.com");
  live.upsertRule(rule);
  live.upsertState(BlockState{rule.target, rule.id, 1, 5.0, 1.0, 1.0, 1.0});
  EXPECT_EQ(live.fetchRules(false), std::vector<BlockRule>{rule});
  EXPECT_EQ(live.fetchStates().size(), 1u);
  live.deleteState(BlockTarget{BlockTargetType::domain, "www.example.com", std::nullopt});
  EXPECT_TRUE(store->fetchStates().empty());
  live.deleteRule(rule.id, true);
  EXPECT_TRUE(live.fetchRules(true).empty());
}

}  // namespace
}  // namespace kelvra
