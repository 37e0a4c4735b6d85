#include "base/data_access.h"

#include <thread>

#include <gtest/gtest.h>

#include "base/log.h"

namespace kelvra {
namespace {

class DataAccessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DataAccessContext::resetWarningsForTesting();
    setLogSinkForTesting([this](LogLevel, const std::string& line) { lines.push_back(line); });
  }
  void TearDown() override { setLogSinkForTesting({}); }
  std::vector<std::string> lines;
};

TEST_F(DataAccessTest, DescriptionsAndNesting) {
  EXPECT_EQ(DataAccessScope::screen(NavigationDestination::overview).description(), "screen:overview");
  EXPECT_EQ(DataAccessScope::screen(NavigationDestination::exportData).description(), "screen:export");
  EXPECT_EQ(DataAccessScope::background("menu-bar").description(), "background:menu-bar");
  EXPECT_EQ(DataAccessScope::background("").description(), "background:");
  EXPECT_EQ(describeScope(std::nullopt), "unscoped");

  DataAccessContext::withScope(DataAccessScope::screen(NavigationDestination::details), [] {
    DataAccessContext::withScope(DataAccessScope::background("a"), [] {
      EXPECT_EQ(describeScope(DataAccessContext::current()), "background:a");
    });
    EXPECT_EQ(describeScope(DataAccessContext::current()), "screen:details");
  });
  EXPECT_FALSE(DataAccessContext::current());
}

TEST_F(DataAccessTest, ScopeIsRestoredWhenOperationThrows) {
  EXPECT_THROW(DataAccessContext::withScope(DataAccessScope::background("x"),
                                            []() -> int { throw std::runtime_error("boom"); }),
               std::runtime_error);
  EXPECT_FALSE(DataAccessContext::current());
}

TEST_F(DataAccessTest, ScopeDoesNotLeakIntoOtherThreads) {
  DataAccessContext::withScope(DataAccessScope::background("x"), [] {
    std::thread([] { EXPECT_FALSE(DataAccessContext::current()); }).join();
  });
}

TEST_F(DataAccessTest, UnscopedQueryWarnsOncePerOperationName) {
  DataAccessContext::checkScope("SQLiteRunner.query", "store/a.cpp", 10);
  DataAccessContext::checkScope("SQLiteRunner.query", "store/b.cpp", 99);
  DataAccessContext::checkScope("BlockRuleStore.fetchRules", "blocking/c.cpp", 5);
  DataAccessContext::withScope(DataAccessScope::screen(NavigationDestination::overview),
                               [] { DataAccessContext::checkScope("Other.query", "x/y.cpp", 1); });
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0],
            "[DataAccess] Unscoped data query SQLiteRunner.query at store/a.cpp:10. Wrap screen work in "
            ".onScreenTask(...) or intentional background work in DataAccessContext.withScope(.background(...)).");
  EXPECT_NE(lines[1].find("BlockRuleStore.fetchRules at blocking/c.cpp:5"), std::string::npos);
}

TEST(SourceFileIdentifierTest, KeepsFolderAndFile) {
  EXPECT_EQ(sourceFileIdentifier("/work/src/store/runner.cpp"), "store/runner.cpp");
  EXPECT_EQ(sourceFileIdentifier("runner.cpp"), "runner.cpp");
}

}  // namespace
}  // namespace kelvra
