#include "app/app_services.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "base/data_access.h"
#include "base/log.h"

namespace kelvra {
namespace {

TEST(AppServicesTest, StartsOnceInOrderWithConditionsAndScope) {
  AppServices services;
  std::vector<std::string> ran;
  bool inputEnabled = false;
  services.addStartStep({"tracker", [&] {
                           ran.push_back("tracker:" + describeScope(DataAccessContext::current()));
                         }});
  services.addStartStep({"input", [&] { ran.push_back("input"); }, [&] { return inputEnabled; }});
  services.addStartStep({"reentrant", [&] {
                           EXPECT_FALSE(services.startIfNeeded());  // already started
                           ran.push_back("reentrant");
                         }});
  EXPECT_TRUE(services.startIfNeeded());
  EXPECT_FALSE(services.startIfNeeded());
  EXPECT_EQ(ran, (std::vector<std::string>{"tracker:background:app-services", "reentrant"}));
  EXPECT_FALSE(DataAccessContext::current());

  services.stop();
  inputEnabled = true;
  ran.clear();
  EXPECT_TRUE(services.startIfNeeded());
  EXPECT_EQ(ran.size(), 3u);
  EXPECT_EQ(ran[1], "input");
}

TEST(AppServicesTest, FailingStepIsLoggedAndTheRestStillStarts) {
  std::vector<std::string> lines;
  setLogSinkForTesting([&](LogLevel, const std::string& line) { lines.push_back(line); });
  AppServices services;
  bool trackerStarted = false;
  services.addStartStep({"reconcile", [] { throw std::runtime_error("helper not installed"); }, {},
                         "Failed to reconcile domain blocks on launch: "});
  services.addStartStep({"tracker", [&] { trackerStarted = true; }});
  services.startIfNeeded();
  setLogSinkForTesting({});
  EXPECT_TRUE(trackerStarted);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "[KelvraApp] Failed to reconcile domain blocks on launch: helper not installed");
}

TEST(AppServicesTest, StopRunsOnlyWhenStartedInItsOwnOrder) {
  AppServices services;
  std::vector<std::string> stopped;
  services.addStopStep({"tracker", [&] { stopped.push_back("tracker"); }});
  services.addStopStep({"writer", [&] { stopped.push_back("writer"); }});
  services.stop();
  EXPECT_TRUE(stopped.empty());
  services.startIfNeeded();
  services.stop();
  services.stop();
  EXPECT_EQ(stopped, (std::vector<std::string>{"tracker", "writer"}));
  EXPECT_FALSE(services.isStarted());
}

}  // namespace
}  // namespace kelvra
