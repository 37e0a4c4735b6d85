#include "app/window_path.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kelvra {
namespace {

using ::testing::ElementsAre;
using D = NavigationDestination;

TEST(WindowPathTest, TheScreenOnShowIsVisitedLast) {
  EXPECT_THAT(visitOrder({D::overview, D::review, D::reports}, D::overview),
              ElementsAre(D::review, D::reports, D::overview));
  EXPECT_THAT(visitOrder({D::reports, D::exportData}, D::overview), ElementsAre(D::reports, D::exportData));
}

TEST(WindowPathTest, AScreenshotComesFromAnotherScreen) {
  EXPECT_EQ(screenBefore(D::reports), D::overview);
  EXPECT_EQ(screenBefore(D::overview), D::details);
}

}  // namespace
}  // namespace kelvra
