#include "platform/front_window/shared_front_window_source.h"

#include <gtest/gtest.h>

#include "platform/front_window/fake/fake_front_window_source.h"

namespace kelvra::platform {
namespace {

TEST(SharedFrontWindowSource, EachViewHasItsOwnListener) {
  auto owned = std::make_unique<FakeFrontWindowSource>();
  auto& fake = *owned;
  auto shared = std::make_unique<SharedFrontWindowSource>(std::move(owned));
  auto tracker = shared->makeView();
  auto blocks = shared->makeView();
  std::vector<FrontApplicationId> trackerSaw, blocksSaw;
  tracker->setActivationListener([&](const FrontApplicationId& id) { trackerSaw.push_back(id); });
  blocks->setActivationListener([&](const FrontApplicationId& id) { blocksSaw.push_back(id); });

  fake.activate("org.example.One");
  EXPECT_EQ(trackerSaw, std::vector<FrontApplicationId>{"org.example.One"});
  EXPECT_EQ(blocksSaw, std::vector<FrontApplicationId>{"org.example.One"});
  EXPECT_EQ(blocks->frontmostApplication(), "org.example.One");

  // Replacing or clearing one view's listener leaves the other alone.
  blocks->setActivationListener({});
  fake.activate(std::nullopt);
  EXPECT_EQ(trackerSaw.size(), 2u);
  EXPECT_EQ(blocksSaw.size(), 1u);

  // The source keeps a listener only while a view wants events, and lives
  // while a view does.
  tracker.reset();
  EXPECT_FALSE(fake.hasListener());
  blocks->setActivationListener([&](const FrontApplicationId& id) { blocksSaw.push_back(id); });
  shared.reset();
  fake.activate("org.example.Two");
  EXPECT_EQ(blocksSaw.back(), "org.example.Two");
}

TEST(SharedFrontWindowSource, EachViewHearsWhenReportingChanges) {
  auto owned = std::make_unique<FakeFrontWindowSource>();
  auto& fake = *owned;
  SharedFrontWindowSource shared(std::move(owned));
  auto tracker = shared.makeView();
  auto status = shared.makeView();
  int trackerHeard = 0, statusHeard = 0;
  tracker->setReportingListener([&] { ++trackerHeard; });
  status->setReportingListener([&] { ++statusHeard; });

  fake.setReporting(false);
  EXPECT_FALSE(status->isReporting());
  EXPECT_EQ(trackerHeard, 1);
  EXPECT_EQ(statusHeard, 1);

  status.reset();
  fake.setReporting(true);
  EXPECT_EQ(trackerHeard, 2);
  EXPECT_EQ(statusHeard, 1);
}

}  // namespace
}  // namespace kelvra::platform
