#include "ui/kit/theme/theme.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <algorithm>

namespace kelvra::kit {
namespace {

QVariantList colorList(const std::vector<ThemeColorPair>& pairs, bool dark) {
  QVariantList colors;
  colors.reserve(qsizetype(pairs.size()));
  for (const auto& pair : pairs) colors.append(resolvedColor(pair, dark));
  return colors;
}

std::optional<ThemePreset> presetFromId(const QString& id) {
  for (ThemePreset preset : allThemePresets()) {
    if (id == QLatin1String(rawValue(preset).data(), qsizetype(rawValue(preset).size()))) return preset;
  }
  return std::nullopt;
}

}  // namespace

Theme::Theme(std::shared_ptr<PreferencesStore> preferences, std::unique_ptr<ColorSchemeSource> colorSchemeSource,
             QObject* parent)
    : QObject(parent), m_preferences(std::move(preferences)), m_colorSchemeSource(std::move(colorSchemeSource)) {
  if (m_preferences) {
    m_userPreset = currentThemePreset(*m_preferences);
    // Observers run on the thread that changed the value: hop to ours.
    QPointer<Theme> self(this);
    m_observerId = m_preferences->addObserver([self](const std::string& key) {
      if (key != kThemePresetPreferenceKey) return;
      QMetaObject::invokeMethod(
          qApp,
          [self, key] {
            if (self) self->onPreferenceChanged(key);
          },
          Qt::QueuedConnection);
    });
  }
  if (m_colorSchemeSource) {
    m_colorSchemeSource->setParent(nullptr);
    connect(m_colorSchemeSource.get(), &ColorSchemeSource::colorSchemeChanged, this, &Theme::paletteChanged);
  }
  if (qApp) qApp->installEventFilter(this);
}

Theme::~Theme() {
  if (m_preferences && m_observerId) m_preferences->removeObserver(m_observerId);
}

Theme* Theme::create(QQmlEngine*, QJSEngine*) {
  return new Theme(standardPreferences(), std::make_unique<PortalColorSchemeSource>());
}

void Theme::onPreferenceChanged(const std::string&) {
  const ThemePreset preset = currentThemePreset(*m_preferences);
  if (preset == m_userPreset) return;
  m_userPreset = preset;
  Q_EMIT paletteChanged();
}

bool Theme::eventFilter(QObject* watched, QEvent* event) {
  // The palette decides light or dark when the desktop states no preference.
  if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) Q_EMIT paletteChanged();
  return QObject::eventFilter(watched, event);
}

ThemePreset Theme::preset() const { return presetFromId(m_previewPresetId).value_or(m_userPreset); }

QString Theme::presetId() const {
  const auto raw = rawValue(preset());
  return QString::fromUtf8(raw.data(), qsizetype(raw.size()));
}

bool Theme::dark() const {
  switch (preferredColorScheme(preset())) {
    case PreferredColorScheme::dark: return true;
    case PreferredColorScheme::light: return false;
    case PreferredColorScheme::followSystem: break;
  }
  // A preview scheme stands in for the desktop's; a forced one still wins.
  if (m_previewScheme == QLatin1String("dark")) return true;
  if (m_previewScheme == QLatin1String("light")) return false;
  const SystemColorScheme scheme =
      m_colorSchemeSource ? m_colorSchemeSource->colorScheme() : SystemColorScheme::noPreference;
  return systemPrefersDark(scheme, QGuiApplication::palette());
}

QStringList Theme::presetIds() const {
  QStringList ids;
  for (ThemePreset preset : allThemePresets()) {
    ids.append(QString::fromUtf8(rawValue(preset).data(), qsizetype(rawValue(preset).size())));
  }
  return ids;
}

void Theme::setPreviewPresetId(const QString& id) {
  if (id == m_previewPresetId) return;
  m_previewPresetId = id;
  Q_EMIT paletteChanged();
}

void Theme::setPreviewScheme(const QString& scheme) {
  if (scheme == m_previewScheme) return;
  m_previewScheme = scheme;
  Q_EMIT paletteChanged();
}

QColor Theme::color(ThemeRole role) const { return resolvedColor(ThemePalette::palette(preset()).pair(role), dark()); }

QVariantList Theme::intensities() const { return colorList(ThemePalette::palette(preset()).intensities, dark()); }
QVariantList Theme::appColors() const { return colorList(ThemePalette::palette(preset()).appColors, dark()); }
QVariantList Theme::nameColors() const {
  QVariantList colors;
  for (int slot = 0; slot < kNameColorCount; ++slot)
    colors.append(nameColorOfSlot(preset(), slot, dark()));
  return colors;
}
QVariantList Theme::heatmapGradient() const {
  QVariantList list;
  for (const QColor& stop : heatmapStops(ThemePalette::palette(preset()), dark())) list.append(stop);
  return list;
}

QColor Theme::roleColor(const QString& role) const {
  const auto parsed = themeRoleFromName(role.toStdString());
  return parsed ? color(*parsed) : QColor();
}

QColor Theme::appColor(const QString& name) const {
  return nameColor(preset(), name.toStdString(), dark());
}

QColor Theme::heatmapColor(double intensity) const {
  return kit::heatmapColor(ThemePalette::palette(preset()), intensity, dark());
}

QColor Theme::withAlpha(const QColor& color, double alpha) {
  QColor result = color;
  result.setAlphaF(float(std::clamp(alpha, 0.0, 1.0) * color.alphaF()));
  return result;
}

QString Theme::presetTitle(const QString& presetId) const {
  const auto preset = presetFromId(presetId);
  if (!preset) return {};
  const auto text = title(*preset);
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QVariantList Theme::previewSwatches(const QString& presetId) const {
  const auto preset = presetFromId(presetId);
  if (!preset) return {};
  // A forced scheme wins over the desktop's, as it would once applied.
  bool swatchDark = dark();
  if (preferredColorScheme(*preset) == PreferredColorScheme::dark) swatchDark = true;
  if (preferredColorScheme(*preset) == PreferredColorScheme::light) swatchDark = false;
  return colorList(previewSwatchPairs(*preset), swatchDark);
}

}  // namespace kelvra::kit
