#include "app/navigation.h"

#include <array>

namespace kelvra {
namespace {

struct DestinationInfo {
  NavigationDestination destination;
  const char* title;
  std::string_view icon;
  NavigationSection section;
};

constexpr std::array<DestinationInfo, 12> kDestinations{{
    {NavigationDestination::overview, "Overview", "clock.fill", NavigationSection::tracking},
    {NavigationDestination::review, "Review", "chart.bar.fill", NavigationSection::tracking},
    {NavigationDestination::details, "Details", "list.bullet.rectangle.fill", NavigationSection::tracking},
    {NavigationDestination::projects, "Projects", "folder.fill", NavigationSection::organize},
    {NavigationDestination::rules, "Rules", "gearshape.2.fill", NavigationSection::organize},
    {NavigationDestination::blocking, "Blocking", "shield.lefthalf.filled.badge.checkmark",
     NavigationSection::organize},
    {NavigationDestination::webHistory, "Web History", "globe", NavigationSection::data},
    {NavigationDestination::input, "Input", "keyboard", NavigationSection::data},
    {NavigationDestination::paddox, "Paddox", "dot.radiowaves.left.and.right", NavigationSection::data},
    {NavigationDestination::reports, "Reports", "doc.text.fill", NavigationSection::data},
    {NavigationDestination::exportData, "Export", "square.and.arrow.up", NavigationSection::data},
    {NavigationDestination::settings, "Settings", "gear", NavigationSection::system},
}};

const DestinationInfo& info(NavigationDestination destination) {
  for (const auto& entry : kDestinations) {
    if (entry.destination == destination) return entry;
  }
  return kDestinations[0];
}

constexpr std::array<std::pair<NavigationSection, std::string_view>, 4> kSections{{
    {NavigationSection::tracking, "Tracking"},
    {NavigationSection::organize, "Organize"},
    {NavigationSection::data, "Data"},
    {NavigationSection::system, "System"},
}};

}  // namespace

std::string_view rawValue(NavigationSection section) {
  for (const auto& [value, raw] : kSections) {
    if (value == section) return raw;
  }
  return "Tracking";
}

std::optional<NavigationSection> navigationSectionFromRawValue(std::string_view raw) {
  for (const auto& [value, text] : kSections) {
    if (text == raw) return value;
  }
  return std::nullopt;
}

const std::vector<NavigationDestination>& allNavigationDestinations() {
  static const std::vector<NavigationDestination> all = [] {
    std::vector<NavigationDestination> out;
    for (const auto& entry : kDestinations) out.push_back(entry.destination);
    return out;
  }();
  return all;
}

const std::vector<NavigationSection>& allNavigationSections() {
  static const std::vector<NavigationSection> all = {NavigationSection::tracking, NavigationSection::organize,
                                                     NavigationSection::data, NavigationSection::system};
  return all;
}

QString title(NavigationDestination destination) { return QObject::tr(info(destination).title); }
std::string_view icon(NavigationDestination destination) { return info(destination).icon; }
NavigationSection section(NavigationDestination destination) { return info(destination).section; }

NavigationCoordinator::NavigationCoordinator(QObject* parent) : QObject(parent) {}

void NavigationCoordinator::select(std::optional<NavigationDestination> destination) {
  if (m_selected == destination) return;
  m_selected = destination;
  Q_EMIT selectedDestinationChanged();
}

QString NavigationCoordinator::selectedDestinationRaw() const {
  if (!m_selected) return {};
  const auto raw = rawValue(*m_selected);
  return QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size()));
}

void NavigationCoordinator::setSelectedDestinationRaw(const QString& raw) {
  select(navigationDestinationFromRawValue(raw.toStdString()));
}

void NavigationCoordinator::setSidebarVisibility(SidebarVisibility visibility) {
  if (m_sidebarVisibility == visibility) return;
  m_sidebarVisibility = visibility;
  Q_EMIT sidebarVisibilityChanged();
}

void NavigationCoordinator::toggleSidebar() {
  setSidebarVisibility(m_sidebarVisibility == SidebarVisibility::detailOnly ? SidebarVisibility::all
                                                                            : SidebarVisibility::detailOnly);
}

}  // namespace kelvra
