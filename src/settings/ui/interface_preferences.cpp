#include "settings/ui/interface_preferences.h"

#include <array>

#include "base/preference_types.h"
#include "settings/settings_texts.h"
#include "ui/kit/theme/theme_preset.h"

namespace kelvra::settings {
namespace {

QString q(std::string_view text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

struct KeyInfo {
  const char* key;
  void (InterfacePreferences::*changed)();
};

const std::array<KeyInfo, 8>& watchedKeys() {
  static const std::array<KeyInfo, 8> keys = {{
      {"uiThemePreset", &InterfacePreferences::themePresetChanged},
      {"appNameDisplayMode", &InterfacePreferences::appNameDisplayModeChanged},
      {"menuBarStyle", &InterfacePreferences::menuBarStyleChanged},
      {"insightTickerAutoScroll", &InterfacePreferences::insightTickerAutoScrollChanged},
      {"insightTickerPauseOnHover", &InterfacePreferences::insightTickerPauseOnHoverChanged},
      {"appVisibilityMode", &InterfacePreferences::visibilityModeChanged},
      {"dataSourceRefreshInterval", &InterfacePreferences::dataSourceRefreshIntervalChanged},
      {"PaddoxTelemetryEnabled", &InterfacePreferences::paddoxTelemetryEnabledChanged},
  }};
  return keys;
}

}  // namespace

InterfacePreferences::InterfacePreferences(std::function<bool()> isTrayAvailable, QObject* parent)
    : QObject(parent), m_isTrayAvailable(std::move(isTrayAvailable)) {}

void InterfacePreferences::setContext(ScreenContext* context) {
  if (m_context) disconnect(m_context, nullptr, this, nullptr);
  m_context = context;
  m_last.clear();
  if (!m_context) return;
  for (const auto& info : watchedKeys())
    m_last.insert(QString::fromLatin1(info.key), storedJson(info.key));
  connect(m_context, &ScreenContext::preferenceChanged, this, &InterfacePreferences::keyChanged);
  for (const auto& info : watchedKeys()) Q_EMIT(this->*info.changed)();
}

void InterfacePreferences::keyChanged(const QString& key) {
  for (const auto& info : watchedKeys()) {
    if (key != QLatin1String(info.key)) continue;
    // Compared as stored, so a write of the same value redraws nothing.
    const QString now = storedJson(info.key);
    if (m_last.value(key) == now) return;
    m_last.insert(key, now);
    Q_EMIT(this->*info.changed)();
    return;
  }
}

QString InterfacePreferences::storedJson(const char* key) const {
  if (!m_context || !m_context->preferences()) return {};
  const auto value = m_context->preferences()->jsonValue(key);
  return value ? QString::fromStdString(value->dump()) : QString();
}

QString InterfacePreferences::stored(const char* key, const QString& fallback) const {
  if (!m_context) return fallback;
  return m_context->stringPreference(QString::fromLatin1(key), fallback);
}

QString InterfacePreferences::selectedThemePreset() const {
  return q(kit::rawValue(kit::resolveThemePreset(themePreset().toStdString())));
}

QList<kit::PickerOption> InterfacePreferences::appNameDisplayOptions() {
  QList<kit::PickerOption> options;
  for (auto mode : {AppNameDisplayMode::shortName, AppNameDisplayMode::full})
    options.append({q(rawValue(mode)), q(title(mode))});
  return options;
}

QList<kit::PickerOption> InterfacePreferences::menuBarStyleOptions() {
  QList<kit::PickerOption> options;
  for (auto style : allMenuBarStyles()) options.append({q(rawValue(style)), q(title(style))});
  return options;
}

bool InterfacePreferences::insightTickerAutoScroll() const {
  return m_context ? m_context->boolPreference(QStringLiteral("insightTickerAutoScroll"), true)
                   : true;
}

bool InterfacePreferences::insightTickerPauseOnHover() const {
  return m_context ? m_context->boolPreference(QStringLiteral("insightTickerPauseOnHover"), true)
                   : true;
}

QString InterfacePreferences::selectedVisibilityMode() const {
  return q(rawValue(appVisibilityModeFromRawValue(visibilityMode().toStdString())
                        .value_or(AppVisibilityMode::dockAndMenuBar)));
}

bool InterfacePreferences::menuBarStyleEnabled() const {
  const auto mode = appVisibilityModeFromRawValue(visibilityMode().toStdString());
  return !mode || showsMenuBarExtra(*mode);
}

QList<VisibilityModeItem> InterfacePreferences::visibilityModes() {
  QList<VisibilityModeItem> modes;
  for (auto mode : allAppVisibilityModes())
    modes.append({q(rawValue(mode)), q(title(mode)), q(description(mode))});
  return modes;
}

bool InterfacePreferences::trayAvailable() const {
  return !m_isTrayAvailable || m_isTrayAvailable();
}

QString InterfacePreferences::selectedRefreshInterval() const {
  return q(rawValue(dataSourceRefreshIntervalFromRawValue(dataSourceRefreshInterval().toStdString())
                        .value_or(DataSourceRefreshInterval::fiveMinutes)));
}

QString InterfacePreferences::refreshCadenceTitle() const {
  return QString::fromStdString(
      settings::refreshCadenceTitle(dataSourceRefreshInterval().toStdString()));
}

QList<RefreshCadenceItem> InterfacePreferences::refreshCadences() {
  QList<RefreshCadenceItem> cadences;
  for (const auto& cadence : settings::refreshCadences()) {
    cadences.append({q(rawValue(cadence.interval)), q(title(cadence.interval)), q(cadence.symbol),
                     q(cadence.description)});
  }
  return cadences;
}

QStringList InterfacePreferences::symbolNames() {
  QStringList names;
  for (const auto& cadence : settings::refreshCadences()) names.append(q(cadence.symbol));
  return names;
}

bool InterfacePreferences::paddoxTelemetryEnabled() const {
  return m_context ? m_context->boolPreference(QStringLiteral("PaddoxTelemetryEnabled"), false)
                   : false;
}

void InterfacePreferences::selectThemePreset(const QString& preset) {
  // Always a current identifier, never an older one.
  const auto resolved = kit::resolveThemePreset(preset.toStdString());
  if (m_context)
    m_context->setStringPreference(QStringLiteral("uiThemePreset"), q(kit::rawValue(resolved)));
}

void InterfacePreferences::setAppNameDisplayMode(const QString& mode) {
  if (m_context) m_context->setStringPreference(QStringLiteral("appNameDisplayMode"), mode);
}

void InterfacePreferences::setMenuBarStyle(const QString& style) {
  if (m_context) m_context->setStringPreference(QStringLiteral("menuBarStyle"), style);
}

void InterfacePreferences::setInsightTickerAutoScroll(bool on) {
  if (m_context) m_context->setBoolPreference(QStringLiteral("insightTickerAutoScroll"), on);
}

void InterfacePreferences::setInsightTickerPauseOnHover(bool on) {
  if (m_context) m_context->setBoolPreference(QStringLiteral("insightTickerPauseOnHover"), on);
}

void InterfacePreferences::selectVisibilityMode(const QString& mode) {
  if (m_context) m_context->setStringPreference(QStringLiteral("appVisibilityMode"), mode);
}

void InterfacePreferences::selectRefreshInterval(const QString& interval) {
  if (m_context)
    m_context->setStringPreference(QStringLiteral("dataSourceRefreshInterval"), interval);
}

void InterfacePreferences::resetToDefaults() {
  if (!m_context) return;
  m_context->setStringPreference(QStringLiteral("uiThemePreset"), QStringLiteral("kelvra"));
  m_context->setStringPreference(QStringLiteral("appNameDisplayMode"), QStringLiteral("short"));
  m_context->setBoolPreference(QStringLiteral("insightTickerAutoScroll"), true);
  m_context->setBoolPreference(QStringLiteral("insightTickerPauseOnHover"), true);
  m_context->setStringPreference(QStringLiteral("appVisibilityMode"),
                                 QStringLiteral("dockAndMenuBar"));
  m_context->setStringPreference(QStringLiteral("menuBarStyle"), QStringLiteral("clockAndTime"));
  m_context->setStringPreference(QStringLiteral("dataSourceRefreshInterval"), QStringLiteral("5m"));
}

}  // namespace kelvra::settings
