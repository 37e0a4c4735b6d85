#include "base/perf_trace.h"

#include <gtest/gtest.h>

#include "base/clock.h"
#include "base/data_access.h"
#include "base/log.h"
#include "base/preferences.h"
#include "tests/support/temp_dir.h"

namespace kelvra {
namespace {

using kelvra::testing::ScopedEnv;

class PerfTraceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prefs = std::make_shared<InMemoryPreferencesStore>();
    setStandardPreferences(prefs);
    PerfTrace::setClockForTesting(&clock);
    setLogSinkForTesting([this](LogLevel, const std::string& line) { lines.push_back(line); });
  }
  void TearDown() override {
    setLogSinkForTesting({});
    PerfTrace::setClockForTesting(nullptr);
    setStandardPreferences(nullptr);
  }
  std::shared_ptr<InMemoryPreferencesStore> prefs;
  ManualClock clock{1000.0};
  std::vector<std::string> lines;
};

TEST_F(PerfTraceTest, SwitchTable) {
  struct Case {
    const char* env;
    std::optional<bool> preference;
    bool enabled;
  };
  const Case cases[] = {
      {nullptr, std::nullopt, false}, {"1", false, true},       {"0", std::nullopt, false},
      {"true", std::nullopt, false},  {"0", true, true},        {nullptr, true, true},
  };
  for (const auto& c : cases) {
    ScopedEnv env("KELVRA_PERF_TRACE", c.env);
    if (c.preference) {
      prefs->setBool("kelvraPerformanceTrace", *c.preference);
    } else {
      prefs->remove("kelvraPerformanceTrace");
    }
    EXPECT_EQ(PerfTrace::isEnabled(), c.enabled) << (c.env ? c.env : "(unset)");
  }
  // A text "true" is not a Boolean and does not switch tracing on.
  prefs->setString("kelvraPerformanceTrace", "true");
  EXPECT_FALSE(PerfTrace::isEnabled());
}

TEST_F(PerfTraceTest, OffWritesNothingButBeginStillReturnsTime) {
  EXPECT_DOUBLE_EQ(PerfTrace::begin("X"), 1000.0);
  PerfTrace::end("X", 999.0);
  PerfTrace::log("hello");
  EXPECT_TRUE(lines.empty());
}

TEST_F(PerfTraceTest, LinesWhenOn) {
  prefs->setBool("kelvraPerformanceTrace", true);
  PerfTrace::begin("Load", "");
  PerfTrace::begin("Load", "reason=timer");
  PerfTrace::end("Load", 1000.0 - 0.25);
  PerfTrace::end("Load", 1000.0, "caller=x");
  PerfTrace::log("100% done");
  const std::vector<std::string> expected = {
      "[PerfTrace] BEGIN Load",
      "[PerfTrace] BEGIN Load reason=timer",
      "[PerfTrace] END Load 250.0ms",
      "[PerfTrace] END Load 0.0ms caller=x",
      "[PerfTrace] 100% done",
  };
  EXPECT_EQ(lines, expected);
}

TEST_F(PerfTraceTest, UnscopedWarningAlsoReachesTraceWhenOn) {
  DataAccessContext::resetWarningsForTesting();
  prefs->setBool("kelvraPerformanceTrace", true);
  DataAccessContext::checkScope("Op", "m/f.cpp", 3);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("[DataAccess] Unscoped data query Op", 0), 0u);
  EXPECT_EQ(lines[1].rfind("[PerfTrace] WARNING Unscoped data query Op", 0), 0u);
}

}  // namespace
}  // namespace kelvra
