#include "ui/kit/theme/theme.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSignalSpy>

#include "base/preferences.h"

namespace kelvra::kit {
namespace {

struct ThemeWorld {
  std::shared_ptr<InMemoryPreferencesStore> preferences = std::make_shared<InMemoryPreferencesStore>();
  FakeColorSchemeSource* scheme = nullptr;
  std::unique_ptr<Theme> theme;

  explicit ThemeWorld(SystemColorScheme initial) {
    auto source = std::make_unique<FakeColorSchemeSource>(initial);
    scheme = source.get();
    theme = std::make_unique<Theme>(preferences, std::move(source));
  }
};

TEST(ThemeTest, FollowsTheDesktopSchemeUnlessThePresetForcesOne) {
  ThemeWorld world(SystemColorScheme::dark);
  EXPECT_EQ(world.theme->presetId(), QStringLiteral("kelvra"));
  EXPECT_TRUE(world.theme->dark());
  EXPECT_EQ(world.theme->background(), QColor(0, 0, 0));

  QSignalSpy changed(world.theme.get(), &Theme::paletteChanged);
  world.scheme->set(SystemColorScheme::light);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_FALSE(world.theme->dark());
  EXPECT_EQ(world.theme->background(), QColor(255, 255, 255));

  // Warm Console draws light on a dark desktop; Midnight dark on a light one.
  world.scheme->set(SystemColorScheme::dark);
  world.theme->setPreviewPresetId(QStringLiteral("warm-console"));
  EXPECT_FALSE(world.theme->dark());
  world.scheme->set(SystemColorScheme::light);
  world.theme->setPreviewPresetId(QStringLiteral("midnight"));
  EXPECT_TRUE(world.theme->dark());
  EXPECT_EQ(world.theme->background(), QColor(0x01, 0x16, 0x27));
}

TEST(ThemeTest, NoDesktopPreferenceFallsBackToThePaletteLightness) {
  QPalette darkPalette;
  darkPalette.setColor(QPalette::Window, QColor(30, 30, 30));
  QPalette lightPalette;
  lightPalette.setColor(QPalette::Window, QColor(240, 240, 240));
  EXPECT_TRUE(systemPrefersDark(SystemColorScheme::noPreference, darkPalette));
  EXPECT_FALSE(systemPrefersDark(SystemColorScheme::noPreference, lightPalette));
  EXPECT_FALSE(systemPrefersDark(SystemColorScheme::light, darkPalette));
  EXPECT_TRUE(systemPrefersDark(SystemColorScheme::dark, lightPalette));
  EXPECT_EQ(PortalColorSchemeSource::fromPortalValue(1), SystemColorScheme::dark);
  EXPECT_EQ(PortalColorSchemeSource::fromPortalValue(2), SystemColorScheme::light);
  EXPECT_EQ(PortalColorSchemeSource::fromPortalValue(0), SystemColorScheme::noPreference);
  EXPECT_EQ(PortalColorSchemeSource::fromPortalValue(7), SystemColorScheme::noPreference);
}

TEST(ThemeTest, AChangedPresetPreferenceRefreshesTheColours) {
  ThemeWorld world(SystemColorScheme::light);
  QSignalSpy changed(world.theme.get(), &Theme::paletteChanged);
  world.preferences->setString("uiThemePreset", "obsidian");
  QCoreApplication::processEvents();  // the observer hops to the main thread
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(world.theme->presetId(), QStringLiteral("graphite-violet"));
  EXPECT_EQ(world.theme->accent(), QColor(0x8f, 0x6d, 0xf6));

  world.preferences->setString("unrelated", "x");
  QCoreApplication::processEvents();
  EXPECT_EQ(changed.count(), 1);
}

TEST(ThemeTest, QmlHelpersAnswerFromTheCurrentPreset) {
  ThemeWorld world(SystemColorScheme::light);
  EXPECT_EQ(world.theme->roleColor(QStringLiteral("danger")), QColor(0xea, 0x00, 0x1d));
  EXPECT_FALSE(world.theme->roleColor(QStringLiteral("nope")).isValid());
  EXPECT_EQ(world.theme->appColor(QStringLiteral("Other")), QColor(0xa8, 0xa8, 0xa8));
  EXPECT_EQ(world.theme->appColor(QStringLiteral("ab")), nameColor(ThemePreset::kelvra, "ab", false));
  EXPECT_EQ(world.theme->appColors().size(), 12);
  EXPECT_EQ(world.theme->nameColors().size(), kNameColorCount);
  EXPECT_EQ(world.theme->heatmapGradient().size(), 7);
  EXPECT_EQ(world.theme->presetIds().size(), 8);
  EXPECT_EQ(world.theme->presetTitle(QStringLiteral("editor-dark")), QStringLiteral("Editor Dark"));
  // A forced-dark preset's swatches are its dark colours even on a light desktop.
  const QVariantList swatches = world.theme->previewSwatches(QStringLiteral("graphite-violet"));
  ASSERT_EQ(swatches.size(), 6);
  EXPECT_EQ(swatches[0].value<QColor>(), QColor(0x19, 0x19, 0x1f));
  EXPECT_NEAR(Theme::withAlpha(QColor(10, 20, 30), 0.5).alphaF(), 0.5, 0.01);
}

}  // namespace
}  // namespace kelvra::kit
