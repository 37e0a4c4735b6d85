#pragma once

#include <QObject>
#include <QString>

#include <optional>
#include <string_view>
#include <vector>

#include "base/navigation_destination.h"

namespace kelvra {

enum class NavigationSection { tracking, organize, data, system };

std::string_view rawValue(NavigationSection section);  // also its title
std::optional<NavigationSection> navigationSectionFromRawValue(std::string_view raw);

// Every destination in sidebar order.
const std::vector<NavigationDestination>& allNavigationDestinations();
const std::vector<NavigationSection>& allNavigationSections();
QString title(NavigationDestination destination);
// Symbol name of the kit's icon set.
std::string_view icon(NavigationDestination destination);
NavigationSection section(NavigationDestination destination);

enum class SidebarVisibility { all, doubleColumn, detailOnly, automatic };

// The one holder of the main window's selection and sidebar visibility.
// Main thread only; not persisted (a relaunch opens on the overview).
class NavigationCoordinator : public QObject {
  Q_OBJECT
  // The raw value of the selected destination ("" when none).
  Q_PROPERTY(QString selectedDestination READ selectedDestinationRaw WRITE setSelectedDestinationRaw NOTIFY
                 selectedDestinationChanged)
  Q_PROPERTY(bool sidebarVisible READ isSidebarVisible NOTIFY sidebarVisibilityChanged)

 public:
  explicit NavigationCoordinator(QObject* parent = nullptr);

  std::optional<NavigationDestination> selected() const { return m_selected; }
  void select(std::optional<NavigationDestination> destination);
  QString selectedDestinationRaw() const;
  void setSelectedDestinationRaw(const QString& raw);

  SidebarVisibility sidebarVisibility() const { return m_sidebarVisibility; }
  void setSidebarVisibility(SidebarVisibility visibility);
  bool isSidebarVisible() const { return m_sidebarVisibility != SidebarVisibility::detailOnly; }
  Q_INVOKABLE void toggleSidebar();

 Q_SIGNALS:
  void selectedDestinationChanged();
  void sidebarVisibilityChanged();

 private:
  std::optional<NavigationDestination> m_selected = NavigationDestination::overview;
  SidebarVisibility m_sidebarVisibility = SidebarVisibility::all;
};

}  // namespace kelvra
