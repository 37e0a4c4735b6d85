#pragma once

#include <memory>

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "base/preferences.h"
#include "ui/kit/color_scheme/color_scheme_source.h"
#include "ui/kit/theme/theme_palette.h"

class QQmlEngine;
class QJSEngine;

namespace kelvra::kit {

// The colours of the chosen preset for QML. Views bind to the role properties
// (Theme.textPrimary ...) and never hold a literal colour. The preset comes
// from the "uiThemePreset" preference and light or dark from the desktop
// unless the preset forces one; every binding is refreshed when either
// changes, which stands for rebuilding the window's views.
class Theme : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QString presetId READ presetId NOTIFY paletteChanged)
  Q_PROPERTY(bool dark READ dark NOTIFY paletteChanged)
  Q_PROPERTY(QStringList presetIds READ presetIds CONSTANT)
  // For previews (the kit gallery): show another preset, or the desktop in
  // another scheme, without touching the user's choice. Empty: the user's
  // preset / the desktop's scheme. A preset's forced scheme still wins.
  Q_PROPERTY(QString previewPresetId READ previewPresetId WRITE setPreviewPresetId NOTIFY paletteChanged)
  Q_PROPERTY(QString previewScheme READ previewScheme WRITE setPreviewScheme NOTIFY paletteChanged)
  Q_PROPERTY(QColor background READ background NOTIFY paletteChanged)
  Q_PROPERTY(QColor surface READ surface NOTIFY paletteChanged)
  Q_PROPERTY(QColor surfaceAlt READ surfaceAlt NOTIFY paletteChanged)
  Q_PROPERTY(QColor neutralSurface READ neutralSurface NOTIFY paletteChanged)
  Q_PROPERTY(QColor border READ border NOTIFY paletteChanged)
  Q_PROPERTY(QColor borderStrong READ borderStrong NOTIFY paletteChanged)
  Q_PROPERTY(QColor accent READ accent NOTIFY paletteChanged)
  Q_PROPERTY(QColor accentHover READ accentHover NOTIFY paletteChanged)
  Q_PROPERTY(QColor accentMuted READ accentMuted NOTIFY paletteChanged)
  Q_PROPERTY(QColor textPrimary READ textPrimary NOTIFY paletteChanged)
  Q_PROPERTY(QColor textSecondary READ textSecondary NOTIFY paletteChanged)
  Q_PROPERTY(QColor textTertiary READ textTertiary NOTIFY paletteChanged)
  Q_PROPERTY(QColor disabledText READ disabledText NOTIFY paletteChanged)
  Q_PROPERTY(QColor activeButtonText READ activeButtonText NOTIFY paletteChanged)
  Q_PROPERTY(QColor danger READ danger NOTIFY paletteChanged)
  Q_PROPERTY(QColor dangerMuted READ dangerMuted NOTIFY paletteChanged)
  Q_PROPERTY(QColor warning READ warning NOTIFY paletteChanged)
  Q_PROPERTY(QColor warningMuted READ warningMuted NOTIFY paletteChanged)
  Q_PROPERTY(QColor positive READ positive NOTIFY paletteChanged)
  Q_PROPERTY(QColor neutralSignal READ neutralSignal NOTIFY paletteChanged)
  Q_PROPERTY(QColor appColorOther READ appColorOther NOTIFY paletteChanged)
  // The card shadow: black at 4 % in every preset.
  Q_PROPERTY(QColor cardShadow READ cardShadow CONSTANT)
  // The colour functions below are called through this property in bindings
  // (Theme.palette.appColor(name)): reading it makes the binding depend on
  // the palette, so it is evaluated again on a change of preset or scheme.
  Q_PROPERTY(kelvra::kit::Theme* palette READ palette NOTIFY paletteChanged)
  Q_PROPERTY(QVariantList intensities READ intensities NOTIFY paletteChanged)
  Q_PROPERTY(QVariantList appColors READ appColors NOTIFY paletteChanged)
  // The colours names take, slot by slot (nameColorOfSlot): for the gallery.
  Q_PROPERTY(QVariantList nameColors READ nameColors NOTIFY paletteChanged)
  Q_PROPERTY(QVariantList heatmapGradient READ heatmapGradient NOTIFY paletteChanged)

 public:
  Theme(std::shared_ptr<PreferencesStore> preferences, std::unique_ptr<ColorSchemeSource> colorSchemeSource,
        QObject* parent = nullptr);
  ~Theme() override;

  static Theme* create(QQmlEngine* engine, QJSEngine* scriptEngine);

  ThemePreset preset() const;
  QString presetId() const;
  bool dark() const;
  QStringList presetIds() const;
  QString previewPresetId() const { return m_previewPresetId; }
  void setPreviewPresetId(const QString& id);
  QString previewScheme() const { return m_previewScheme; }
  void setPreviewScheme(const QString& scheme);

  Theme* palette() { return this; }
  QColor color(ThemeRole role) const;
  QColor background() const { return color(ThemeRole::background); }
  QColor surface() const { return color(ThemeRole::surface); }
  QColor surfaceAlt() const { return color(ThemeRole::surfaceAlt); }
  QColor neutralSurface() const { return color(ThemeRole::neutralSurface); }
  QColor border() const { return color(ThemeRole::border); }
  QColor borderStrong() const { return color(ThemeRole::borderStrong); }
  QColor accent() const { return color(ThemeRole::accent); }
  QColor accentHover() const { return color(ThemeRole::accentHover); }
  QColor accentMuted() const { return color(ThemeRole::accentMuted); }
  QColor textPrimary() const { return color(ThemeRole::textPrimary); }
  QColor textSecondary() const { return color(ThemeRole::textSecondary); }
  QColor textTertiary() const { return color(ThemeRole::textTertiary); }
  QColor disabledText() const { return color(ThemeRole::disabledText); }
  QColor activeButtonText() const { return color(ThemeRole::activeButtonText); }
  QColor danger() const { return color(ThemeRole::danger); }
  QColor dangerMuted() const { return color(ThemeRole::dangerMuted); }
  QColor warning() const { return color(ThemeRole::warning); }
  QColor warningMuted() const { return color(ThemeRole::warningMuted); }
  QColor positive() const { return color(ThemeRole::positive); }
  QColor neutralSignal() const { return color(ThemeRole::neutralSignal); }
  QColor appColorOther() const { return color(ThemeRole::appColorOther); }
  static QColor cardShadow() { return QColor::fromRgbF(0, 0, 0, 0.04f); }
  QVariantList intensities() const;
  QVariantList appColors() const;
  QVariantList nameColors() const;
  QVariantList heatmapGradient() const;

  // A role by name, for views that pick the role at run time.
  Q_INVOKABLE QColor roleColor(const QString& role) const;
  // The colour of an app or category name (nameColor): every chart, legend,
  // breakdown and row that colours a name asks here.
  Q_INVOKABLE QColor appColor(const QString& name) const;
  Q_INVOKABLE QColor heatmapColor(double intensity) const;
  // A themed colour at another opacity (fills at 50 %, strokes at 35 % ...).
  Q_INVOKABLE static QColor withAlpha(const QColor& color, double alpha);
  Q_INVOKABLE QString presetTitle(const QString& presetId) const;
  Q_INVOKABLE QVariantList previewSwatches(const QString& presetId) const;

 Q_SIGNALS:
  void paletteChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void onPreferenceChanged(const std::string& key);

  std::shared_ptr<PreferencesStore> m_preferences;
  std::unique_ptr<ColorSchemeSource> m_colorSchemeSource;
  PreferencesStore::ObserverId m_observerId = 0;
  ThemePreset m_userPreset = ThemePreset::kelvra;
  QString m_previewPresetId;
  QString m_previewScheme;
};

}  // namespace kelvra::kit
