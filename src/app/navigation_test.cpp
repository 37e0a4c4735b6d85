#include "app/navigation.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace kelvra {
namespace {

TEST(NavigationTest, SectionsHoldTheirDestinationsInOrder) {
  std::vector<std::vector<NavigationDestination>> grouped(4);
  for (auto destination : allNavigationDestinations()) {
    grouped[static_cast<int>(section(destination))].push_back(destination);
  }
  EXPECT_EQ(grouped[0].size(), 3u);
  EXPECT_EQ(grouped[1].size(), 3u);
  EXPECT_EQ(grouped[2].size(), 5u);
  EXPECT_EQ(grouped[3].size(), 1u);
  EXPECT_EQ(grouped[2].front(), NavigationDestination::webHistory);
  EXPECT_EQ(title(NavigationDestination::webHistory), QStringLiteral("Web History"));
  EXPECT_EQ(icon(NavigationDestination::exportData), "square.and.arrow.up");
}

TEST(NavigationTest, ParsingIsExact) {
  EXPECT_EQ(navigationDestinationFromRawValue("webHistory"), NavigationDestination::webHistory);
  EXPECT_FALSE(navigationDestinationFromRawValue("WebHistory"));
  EXPECT_FALSE(navigationDestinationFromRawValue("Overview"));
  EXPECT_EQ(navigationDestinationFromRawValue("export"), NavigationDestination::exportData);
  EXPECT_EQ(navigationSectionFromRawValue("Data"), NavigationSection::data);
  EXPECT_FALSE(navigationSectionFromRawValue("data"));
}

TEST(NavigationTest, CoordinatorNotifiesOnlyOnChange) {
  NavigationCoordinator coordinator;
  EXPECT_EQ(coordinator.selected(), NavigationDestination::overview);
  EXPECT_TRUE(coordinator.isSidebarVisible());
  QSignalSpy selection(&coordinator, &NavigationCoordinator::selectedDestinationChanged);
  coordinator.select(NavigationDestination::overview);
  EXPECT_EQ(selection.count(), 0);
  coordinator.setSelectedDestinationRaw(QStringLiteral("details"));
  EXPECT_EQ(selection.count(), 1);
  EXPECT_EQ(coordinator.selectedDestinationRaw(), QStringLiteral("details"));

  coordinator.toggleSidebar();
  EXPECT_EQ(coordinator.sidebarVisibility(), SidebarVisibility::detailOnly);
  coordinator.toggleSidebar();
  EXPECT_EQ(coordinator.sidebarVisibility(), SidebarVisibility::all);
  coordinator.setSidebarVisibility(SidebarVisibility::automatic);
  coordinator.toggleSidebar();
  EXPECT_EQ(coordinator.sidebarVisibility(), SidebarVisibility::detailOnly);
}

}  // namespace
}  // namespace kelvra
