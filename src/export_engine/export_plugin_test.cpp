#include "export_engine/export_plugin.h"

#include <gtest/gtest.h>

namespace kelvra::ExportKit {
namespace {

struct TestRecord {
  std::string id() const { return "r"; }
  ExportDate date() const { return {}; }
};

using Context = ExportPluginContext<TestRecord>;

PlannedExportFile fileAt(std::string path, PlannedExportFile::Role role) {
  PlannedExportFile f;
  f.id = path;
  f.role = std::move(role);
  f.relativePath = std::move(path);
  return f;
}

Context context() {
  return Context{TestRecord{}, ExportPluginOperation::write, std::nullopt,
                 {},           ExportWriteMode::overwrite,   {}};
}

struct OnlyPlans {
  using Record = TestRecord;
  std::string id() const { return "plans"; }
  ExportPluginPlan planFiles(const TestRecord&, const Context&) const {
    return {{fileAt("extra.md", PlannedExportFile::Role::supplemental("plans"))},
            {{"p", "planned"}}};
  }
};

TEST(ExportPluginTest, ErasedPluginDefaults) {
  const auto erased = AnyExportPlugin<TestRecord>::erasing(OnlyPlans{});
  EXPECT_EQ(erased.id, "plans");
  EXPECT_TRUE(erased.validate(TestRecord{}, context()).empty());
  EXPECT_EQ(erased.planFiles(TestRecord{}, context()).files.size(), 1u);
  EXPECT_EQ(erased.performSideEffects(TestRecord{}, context()),
            (ExportPluginRunResult{"plans", 0, {}, {}}));

  const AnyExportPlugin<TestRecord> closures(
      "c",
      [](const TestRecord&, const Context&) {
        return std::vector<ExportWarning>{{"v", "m"}};
      },
      [](const TestRecord&, const Context&) { return ExportPluginPlan{}; });
  EXPECT_EQ(closures.performSideEffects(TestRecord{}, context()),
            (ExportPluginRunResult{"c", 0, {}, {}}));
  EXPECT_FALSE(exportPluginOperationFromRawValue("Write"));
  EXPECT_EQ(exportPluginOperationFromRawValue("validation"), ExportPluginOperation::validation);
}

TEST(ExportPluginTest, RunnerStopsAtTheFirstFailure) {
  std::vector<std::string> calls;
  auto plugin = [&](std::string id, bool fails) {
    return AnyExportPlugin<TestRecord>(
        id,
        [&calls, id, fails](const TestRecord&, const Context&) {
          calls.push_back("validate " + id);
          if (fails) throw std::runtime_error(id);
          return std::vector<ExportWarning>{{id, "w"}};
        },
        [&calls, id, fails](const TestRecord&, const Context&) {
          calls.push_back("plan " + id);
          if (fails) throw std::runtime_error(id);
          return ExportPluginPlan{{fileAt(id + ".md", PlannedExportFile::Role::supplemental(id))},
                                  {{id, "p"}}};
        },
        [&calls, id, fails](const TestRecord&, const Context&) {
          calls.push_back("side " + id);
          if (fails) throw std::runtime_error(id);
          return ExportPluginRunResult{id, 1, {}, {{"k", id}}};
        });
  };
  const ExportPluginRunner<TestRecord> healthy{{plugin("a", false), plugin("b", false)}};
  EXPECT_EQ(healthy.validate(TestRecord{}, context()).size(), 2u);
  const auto plan = healthy.planFiles(TestRecord{}, context());
  EXPECT_EQ(plan.files.size(), 2u);
  EXPECT_EQ(plan.warnings.at(1).id, "b");
  EXPECT_EQ(healthy.performSideEffects(TestRecord{}, context()).at(1).metadata.at("k"), "b");

  calls.clear();
  const ExportPluginRunner<TestRecord> broken{
      {plugin("a", false), plugin("b", true), plugin("c", false)}};
  EXPECT_THROW(broken.planFiles(TestRecord{}, context()), std::runtime_error);
  EXPECT_EQ(calls, (std::vector<std::string>{"plan a", "plan b"}));

  const ExportPluginRunner<TestRecord> none{};
  EXPECT_TRUE(none.validate(TestRecord{}, context()).empty());
  EXPECT_EQ(none.planFiles(TestRecord{}, context()), ExportPluginPlan{});
  EXPECT_TRUE(none.performSideEffects(TestRecord{}, context()).empty());
}

TEST(ExportPluginCollisionDetectorTest, PathConflicts) {
  struct Case {
    std::string mutation;
    std::string aggregate;
    bool conflicts;
  };
  const std::string nul("a\0b.md", 6);
  const std::vector<Case> cases{
      {"notes/today.md", "notes/today.md", true},
      {"notes/today.md", "notes//today.md", true},
      {"notes/today.md", "./notes/today.md", true},
      {"notes/today.md", " notes/today.md ", true},
      {"notes/today.md", "Notes/today.md", false},
      {"/notes/today.md", "notes/today.md", true},
      {"../x.md", "../x.md", true},
      {"../x.md", "x.md", false},
      {nul, nul, true},
      {"a\\b.md", "a/b.md", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExportPluginCollisionDetector::conflicts(c.mutation, c.aggregate), c.conflicts)
        << c.mutation << " vs " << c.aggregate;
  }
}

TEST(ExportPluginCollisionDetectorTest, ReportsEachMutationOnceWithTheFirstHit) {
  const std::vector<PlannedExportFile> aggregates{
      fileAt("day.md", PlannedExportFile::Role::aggregate("md")),
      fileAt("./day.md", PlannedExportFile::Role::aggregate("obs"))};
  const std::vector<PlannedExportFile> pluginFiles{
      fileAt("day.md", PlannedExportFile::Role::supplemental("s")),
      fileAt("day.md", PlannedExportFile::Role::mutation("m")),
      fileAt("other.md", PlannedExportFile::Role::mutation("m"))};
  const auto collisions = ExportPluginCollisionDetector::detect(pluginFiles, aggregates);
  ASSERT_EQ(collisions.size(), 1u);
  EXPECT_EQ(collisions[0], ExportPluginCollision("m", "day.md", "day.md"));
  EXPECT_EQ(collisions[0].message,
            "Plugin mutation target conflicts with aggregate output: day.md.");
  EXPECT_TRUE(ExportPluginCollisionDetector::detect(pluginFiles, {}).empty());
}

}  // namespace
}  // namespace kelvra::ExportKit
