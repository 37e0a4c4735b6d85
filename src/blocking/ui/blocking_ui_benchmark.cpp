// The blocking screen over the real blocking-rules.db with N rules and
// states: the first load until its rows are in the list, a switch until it
// is stored and applied, and the two halves of a load on their own.
//
//   build/dev/src/blocking/ui/blocking_ui_benchmark

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>

#include "base/data_access.h"
#include "blocking/block_rule_store.h"
#include "blocking/manual_block_states.h"
#include "blocking/ui/block_list_items.h"
#include "blocking/ui/blocking_screen_model.h"
#include "tests/support/benchmark_size.h"

namespace kelvra {
namespace {

// Rules in the database (a few in ctest's smoke run: each is stored on its own).
const int kRules = bench::sized(500, 12);

// A database of `count` rules, websites in groups of four, every third an
// app, every other one switched on with its never-ending state.
struct World {
  explicit World(int count) {
    DataAccessContext::ScopedDataAccess scope(DataAccessScope::background("blocking-benchmark"));
    path = (std::filesystem::path(folder.path().toStdString()) / "blocking-rules.db").string();
    auto database = std::make_shared<const BlockRuleStore>(path);
    store = std::make_shared<LiveBlockingRuleStore>(database);
    for (int i = 0; i < count; ++i) {
      BlockRule rule;
      rule.id = BlockUuid::random();
      const std::string site = "site" + std::to_string(i / 4) + ".example";
      const std::string value = i % 3 == 0   ? "app-" + std::to_string(i)
                                : i % 4 == 0 ? site
                                             : "sub" + std::to_string(i) + "." + site + "/path";
      rule.target =
          BlockTarget::make(i % 3 == 0 ? BlockTargetType::app : BlockTargetType::domain, value);
      rule.enabled = i % 2 == 0;
      rule.enforcementMode =
          i % 3 == 0 ? BlockEnforcementMode::appFocus : BlockEnforcementMode::domainNetwork;
      rule.createdAt = rule.updatedAt = 1'700'000'000 + i;
      store->upsertRule(rule);
    }
    synchronizeManualBlockStates(*store, 1'700'000'000);

    ScreenEnvironment environment;
    environment.mode = AppMode::live;
    environment.blockingRuleStore = store;
    environment.blockingHelperStatusProvider = std::make_shared<StaticBlockingHelperStatusProvider>(
        DomainBlockHelperStatus::unavailable());
    ScreenContext::Dependencies dependencies;
    dependencies.currentEnvironment = [environment] { return environment; };
    context = std::make_unique<ScreenContext>(std::move(dependencies));
  }

  QTemporaryDir folder;
  std::string path;
  std::shared_ptr<LiveBlockingRuleStore> store;
  std::unique_ptr<ScreenContext> context;
};

bool pumpUntil(const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > 10'000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  }
  return true;
}

// From showing the screen until its rows are in the block list.
void BM_FirstLoadUntilRowsShow(benchmark::State& state) {
  World world(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    BlockingScreenModel model;
    model.setContext(world.context.get());
    if (!pumpUntil([&] { return model.hasLoaded(); })) state.SkipWithError("the load did not end");
    benchmark::DoNotOptimize(model.rules()->blockList()->rowCount());
    pumpUntil([&] { return world.context->pendingWork() == 0; });
  }
  state.SetLabel("rules and states");
}
BENCHMARK(BM_FirstLoadUntilRowsShow)->Arg(kRules)->Unit(benchmark::kMillisecond);

// A switch: shown at once, then stored and its result applied. An app's
// switch ends there; a whole-site block's switch also reloads the list.
void runSwitches(benchmark::State& state, bool wholeSite) {
  World world(static_cast<int>(state.range(0)));
  BlockingScreenModel model;
  model.setContext(world.context.get());
  pumpUntil([&] { return model.hasLoaded() && world.context->pendingWork() == 0; });
  const auto lines = model.rules()->blockList()->lines();
  const auto line = std::find_if(lines.begin(), lines.end(), [&](const BlockListLine& candidate) {
    return !candidate.ruleId.isEmpty() && candidate.isWebsite == wholeSite &&
           (!wholeSite || !candidate.title.contains(QLatin1Char('/')));
  });
  if (line == lines.end()) {
    state.SkipWithError("no such row");
    return;
  }
  bool on = line->isOn;
  for (auto _ : state) {
    on = !on;
    model.rules()->setRuleEnabled(line->ruleId, on);
    if (!pumpUntil([&] { return world.context->pendingWork() == 0; }))
      state.SkipWithError("the switch did not end");
  }
}

void BM_SwitchStoredAndApplied(benchmark::State& state) {
  runSwitches(state, false);
}
BENCHMARK(BM_SwitchStoredAndApplied)->Arg(kRules)->Unit(benchmark::kMillisecond);

void BM_WholeSiteSwitchAndReload(benchmark::State& state) {
  runSwitches(state, true);
}
BENCHMARK(BM_WholeSiteSwitchAndReload)->Arg(kRules)->Unit(benchmark::kMillisecond);

// The worker's half of a load: synchronise, clear, read, helper status.
void BM_ReadForReload(benchmark::State& state) {
  World world(static_cast<int>(state.range(0)));
  StaticBlockingHelperStatusProvider provider(DomainBlockHelperStatus::unavailable());
  DataAccessContext::ScopedDataAccess scope(
      DataAccessScope::screen(NavigationDestination::blocking));
  for (auto _ : state) {
    auto result = BlockingViewModel::readForReload(*world.store, provider, Clock::system());
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_ReadForReload)->Arg(kRules)->Unit(benchmark::kMillisecond);

// The main thread's rows and items of a load.
void BM_RowsAndItems(benchmark::State& state) {
  World world(static_cast<int>(state.range(0)));
  StaticBlockingHelperStatusProvider provider(DomainBlockHelperStatus::unavailable());
  DataAccessContext::ScopedDataAccess scope(
      DataAccessScope::screen(NavigationDestination::blocking));
  const auto read = BlockingViewModel::readForReload(*world.store, provider, Clock::system());
  for (auto _ : state) {
    const auto rows =
        BlockingViewModel::makeRows(*read.rules, *read.states, *read.activeBlocks, 1'700'000'000);
    benchmark::DoNotOptimize(blockListItems(listedRows(rows)));
  }
}
BENCHMARK(BM_RowsAndItems)->Arg(kRules)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvra

// The screen model needs an event loop for its results.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
