// One window switch judged by the app-block enforcer over a blocking-rules.db
// of N rules and states (a third of them app blocks, none matching the app in
// front): read from the database as the enforcer does by default, and from
// the copy in memory the live enforcer reads.
//
//   build/dev/src/blocking/enforcement/blocking_enforcement_benchmark

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "base/data_access.h"
#include "blocking/block_uuid.h"
#include "blocking/enforcement/app_block_enforcer.h"

namespace kelvra {
namespace {

struct NoNotice final : AppBlockNoticePresenting {
  void present(const AppBlockCandidate&, const AppBlockMatch&, double, AppBlockEnforcementAction) override {}
};

struct Folder {
  Folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kelvra-bench-XXXXXX").string();
    path = ::mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~Folder() {
    std::error_code error;
    std::filesystem::remove_all(path, error);
  }
  std::filesystem::path path;
};

struct World {
  explicit World(int count) {
    for (int i = 0; i < count; ++i) {
      BlockRule rule;
      rule.id = BlockUuid::random();
      const bool app = i % 3 == 0;
      rule.target = BlockTarget::make(app ? BlockTargetType::app : BlockTargetType::domain,
                                      app ? "org.example.app" + std::to_string(i) : "site" + std::to_string(i) + ".example");
      rule.enforcementMode = app ? BlockEnforcementMode::appFocus : BlockEnforcementMode::domainNetwork;
      store->upsertRule(rule);
      BlockState state;
      state.target = rule.target;
      state.ruleID = rule.id;
      state.blockedUntil = indefiniteBlockEndDate;
      store->upsertState(state);
    }
  }

  AppBlockEnforcer enforcer() {
    return AppBlockEnforcer(store, {}, controller, notice, clock, {});
  }

  DataAccessContext::ScopedDataAccess scope{DataAccessScope::background("app-block-benchmark")};
  Folder dir;
  std::shared_ptr<BlockRuleStore> store = std::make_shared<BlockRuleStore>(dir.path / "blocking-rules.db");
  FakeAppBlockController controller;
  NoNotice notice;
  ManualClock clock{1'700'000'000.0};
};

const auto kCandidate = AppBlockCandidate::make("org.example.Editor", "Editor", 4242);

// Google Benchmark calls each case several times while it sizes the run;
// the databases are filled once per size (each write is a commit).
World& worldOf(int count) {
  static std::map<int, std::unique_ptr<World>> worlds;
  auto& world = worlds[count];
  if (!world) world = std::make_unique<World>(count);
  return *world;
}

void BM_WindowSwitchReadingTheDatabase(benchmark::State& state) {
  auto& world = worldOf(static_cast<int>(state.range(0)));
  auto enforcer = world.enforcer();
  for (auto _ : state) benchmark::DoNotOptimize(enforcer.evaluateFrontmostApp(kCandidate));
}
BENCHMARK(BM_WindowSwitchReadingTheDatabase)->Arg(30)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_WindowSwitchReadingTheCopyInMemory(benchmark::State& state) {
  auto& world = worldOf(static_cast<int>(state.range(0)));
  auto enforcer = world.enforcer();
  const AppBlockPolicySnapshot policy{world.store->fetchRules(true), world.store->fetchStates()};
  enforcer.setPolicyReader([&policy] { return policy; });
  for (auto _ : state) benchmark::DoNotOptimize(enforcer.evaluateFrontmostApp(kCandidate));
}
BENCHMARK(BM_WindowSwitchReadingTheCopyInMemory)->Arg(30)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kelvra
