#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvra::settings {

// The four groups of the settings sidebar, in sidebar order. The raw value is
// the group's title; the sidebar shows it upper-cased.
enum class SettingsPaneGroup { interface, dataCollection, automation, system };

// The panes of the settings window, in sidebar order.
enum class SettingsPane {
  appearance,
  appMenus,
  insightTicker,
  visibility,
  windowTracking,
  webBrowsers,
  dataRefresh,
  webHistory,
  blocking,
  cliAccess,
  inputTracking,
  paddoxTelemetry,
  integrations,
  support,
};

const std::vector<SettingsPaneGroup>& allSettingsPaneGroups();
std::string_view rawValue(SettingsPaneGroup group);  // "Interface", "Data Collection", ...
std::string caption(SettingsPaneGroup group);        // "INTERFACE", ...

const std::vector<SettingsPane>& allSettingsPanes();
std::string_view rawValue(SettingsPane pane);  // the case name: "appMenus"
std::string_view title(SettingsPane pane);
std::string_view subtitle(SettingsPane pane);
std::string_view systemImage(SettingsPane pane);  // a symbol name of the kit's set
SettingsPaneGroup group(SettingsPane pane);
// Exact, case-sensitive.
std::optional<SettingsPane> settingsPaneFromRawValue(std::string_view raw);

struct SettingsPaneSection {
  SettingsPaneGroup group;
  std::vector<SettingsPane> panes;  // never empty, catalogue order
  friend bool operator==(const SettingsPaneSection&, const SettingsPaneSection&) = default;
};

// The sidebar for a search text: the panes whose title, else subtitle,
// contains the trimmed query, both lower-cased and in NFC (no accent
// folding); groups left without panes are dropped. A blank query keeps every
// pane. The telemetry pane is listed only with its integration on.
std::vector<SettingsPaneSection> filteredPaneSections(std::string_view searchText,
                                                      bool enablePaddoxIntegration);

// Whether `text` contains the search query: the query trimmed, both
// lower-cased and composed (NFC), a plain substring test. Accents must match
// as typed; precomposed and decomposed spellings match each other.
bool matchesSettingsSearch(std::string_view text, std::string_view query);

// The pane the header and body show: the selection, except that the
// telemetry pane reads as Appearance while its integration is off.
SettingsPane activeSettingsPane(SettingsPane selected, bool enablePaddoxIntegration);

// In the demo every pane but Appearance shows the demo notice instead.
bool showsDemoNotice(bool isDemo, SettingsPane active);
std::string demoModeNotice(bool enablePaddoxIntegration);

}  // namespace kelvra::settings
