#include "settings/settings_pane.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "store/text.h"

namespace kelvra::settings {
namespace {

struct PaneInfo {
  SettingsPane pane;
  const char* raw;
  const char* title;
  const char* subtitle;
  const char* symbol;
  SettingsPaneGroup group;
};

constexpr PaneInfo kPanes[] = {
    {SettingsPane::appearance, "appearance", "Appearance",
     "Customize how kelvra looks and behaves.", "paintpalette", SettingsPaneGroup::interface},
    {SettingsPane::appMenus, "appMenus", "App & Menus", "Control app names and the tray icon.",
     "menubar.rectangle", SettingsPaneGroup::interface},
    {SettingsPane::insightTicker, "insightTicker", "Insight Ticker",
     "Set how overview insights move.", "sparkles", SettingsPaneGroup::interface},
    {SettingsPane::visibility, "visibility", "Visibility",
     "Choose where kelvra appears on the desktop.", "eye", SettingsPaneGroup::interface},
    {SettingsPane::windowTracking, "windowTracking", "Window Tracking",
     "Which source sees the app in front, and the GNOME extension.", "macwindow",
     SettingsPaneGroup::dataCollection},
    {SettingsPane::webBrowsers, "webBrowsers", "Web Browsers",
     "Choose browsers and local history archiving.", "globe", SettingsPaneGroup::dataCollection},
    {SettingsPane::dataRefresh, "dataRefresh", "Data Refresh",
     "Tune background data refresh cadence.", "arrow.triangle.2.circlepath",
     SettingsPaneGroup::dataCollection},
    {SettingsPane::webHistory, "webHistory", "Web History",
     "Manage persisted browser visit snapshots.", "clock.arrow.circlepath",
     SettingsPaneGroup::dataCollection},
    {SettingsPane::blocking, "blocking", "Blocking", "Open blocking controls and policy status.",
     "hand.raised", SettingsPaneGroup::dataCollection},
    {SettingsPane::cliAccess, "cliAccess", "CLI Access",
     "Install command line access for scripts and agents.", "terminal",
     SettingsPaneGroup::automation},
    {SettingsPane::inputTracking, "inputTracking", "Input Tracking",
     "Configure opt-in keyboard and cursor capture.", "keyboard", SettingsPaneGroup::automation},
    {SettingsPane::paddoxTelemetry, "paddoxTelemetry", "Paddox Telemetry",
     "Import coding telemetry from Paddox.", "point.3.connected.trianglepath.dotted",
     SettingsPaneGroup::automation},
    {SettingsPane::integrations, "integrations", "Integrations",
     "Review connected local integrations.", "puzzlepiece.extension", SettingsPaneGroup::system},
    {SettingsPane::support, "support", "Support", "Get help from Discord or email support.",
     "questionmark.bubble", SettingsPaneGroup::system},
};

const PaneInfo& info(SettingsPane pane) {
  for (const auto& entry : kPanes) {
    if (entry.pane == pane) return entry;
  }
  return kPanes[0];
}

// Lower-cased, then composed, so precomposed and decomposed spellings of a
// letter compare equal while accents still have to match.
std::string searchForm(std::string_view text) {
  icu::UnicodeString value =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
  value.toLower(icu::Locale::getRoot());
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_SUCCESS(status)) {
    const icu::UnicodeString composed = nfc->normalize(value, status);
    if (U_SUCCESS(status)) value = composed;
  }
  std::string out;
  value.toUTF8String(out);
  return out;
}

}  // namespace

const std::vector<SettingsPaneGroup>& allSettingsPaneGroups() {
  static const std::vector<SettingsPaneGroup> all = {
      SettingsPaneGroup::interface, SettingsPaneGroup::dataCollection,
      SettingsPaneGroup::automation, SettingsPaneGroup::system};
  return all;
}

std::string_view rawValue(SettingsPaneGroup group) {
  switch (group) {
    case SettingsPaneGroup::interface:
      return "Interface";
    case SettingsPaneGroup::dataCollection:
      return "Data Collection";
    case SettingsPaneGroup::automation:
      return "Automation";
    case SettingsPaneGroup::system:
      return "System";
  }
  return "Interface";
}

std::string caption(SettingsPaneGroup group) {
  std::string text(rawValue(group));
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  }
  return text;
}

const std::vector<SettingsPane>& allSettingsPanes() {
  static const std::vector<SettingsPane> all = [] {
    std::vector<SettingsPane> panes;
    for (const auto& entry : kPanes) panes.push_back(entry.pane);
    return panes;
  }();
  return all;
}

std::string_view rawValue(SettingsPane pane) {
  return info(pane).raw;
}
std::string_view title(SettingsPane pane) {
  return info(pane).title;
}
std::string_view subtitle(SettingsPane pane) {
  return info(pane).subtitle;
}
std::string_view systemImage(SettingsPane pane) {
  return info(pane).symbol;
}
SettingsPaneGroup group(SettingsPane pane) {
  return info(pane).group;
}

std::optional<SettingsPane> settingsPaneFromRawValue(std::string_view raw) {
  for (const auto& entry : kPanes) {
    if (raw == entry.raw) return entry.pane;
  }
  return std::nullopt;
}

std::vector<SettingsPaneSection> filteredPaneSections(std::string_view searchText,
                                                      bool enablePaddoxIntegration) {
  const std::string query = searchForm(trimWhitespaceAndNewlines(searchText));
  std::vector<SettingsPaneSection> sections;
  for (SettingsPaneGroup each : allSettingsPaneGroups()) {
    SettingsPaneSection section{each, {}};
    for (const auto& entry : kPanes) {
      if (entry.group != each) continue;
      if (entry.pane == SettingsPane::paddoxTelemetry && !enablePaddoxIntegration) continue;
      if (!query.empty() && searchForm(entry.title).find(query) == std::string::npos &&
          searchForm(entry.subtitle).find(query) == std::string::npos) {
        continue;
      }
      section.panes.push_back(entry.pane);
    }
    if (!section.panes.empty()) sections.push_back(std::move(section));
  }
  return sections;
}

bool matchesSettingsSearch(std::string_view text, std::string_view query) {
  return searchForm(text).find(searchForm(trimWhitespaceAndNewlines(query))) != std::string::npos;
}

SettingsPane activeSettingsPane(SettingsPane selected, bool enablePaddoxIntegration) {
  if (selected == SettingsPane::paddoxTelemetry && !enablePaddoxIntegration)
    return SettingsPane::appearance;
  return selected;
}

bool showsDemoNotice(bool isDemo, SettingsPane active) {
  return isDemo && active != SettingsPane::appearance;
}

std::string demoModeNotice(bool enablePaddoxIntegration) {
  return std::string(
             "Theme switching stays enabled so users can preview the app's visual styles. Browser "
             "access, "
             "input tracking, CLI install") +
         (enablePaddoxIntegration ? ", Paddox" : "") +
         ", and data-source controls remain unavailable until live mode.";
}

}  // namespace kelvra::settings
