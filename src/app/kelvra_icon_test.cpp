#include "app/kelvra_icon.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace kelvra {
namespace {

// An installed icon is named by its address, the first data folder that has
// one winning; a build without an installed icon sends the drawing's pixels.
TEST(KelvraIconTest, InstalledIconByAddressElseThePixels) {
  testing::TempDir root;
  const auto user = root / "user";
  const auto system = root / "system";
  const auto empty = root / "empty";
  for (const auto& folder :
       {system / "icons/hicolor/256x256/apps", system / "icons/hicolor/scalable/apps",
        user / "icons/hicolor/48x48/apps"})
    std::filesystem::create_directories(folder);
  testing::writeFile(system / "icons/hicolor/256x256/apps/kelvra.png", "png");
  testing::writeFile(system / "icons/hicolor/scalable/apps/kelvra.svg", "<svg/>");
  testing::writeFile(user / "icons/hicolor/48x48/apps/kelvra.png", "png");
  testing::writeFile(user / "icons/hicolor/48x48/apps/other.png", "png");
  const QString drawing = QStringLiteral(KELVRA_APP_SOURCE_DIR "/ui/icons/kelvra.svg");
  const auto uri = [](const std::filesystem::path& path) -> QString {
    return QStringLiteral("file://") + QString::fromStdString(path.string());
  };

  auto icon = kelvraNotificationIcon({empty, system, user}, drawing);
  EXPECT_EQ(icon.nameOrUri, uri(system / "icons/hicolor/scalable/apps/kelvra.svg"));
  EXPECT_TRUE(icon.image.isNull());
  EXPECT_EQ(kelvraNotificationIcon({user, system}, drawing).nameOrUri,
            uri(user / "icons/hicolor/48x48/apps/kelvra.png"));

  icon = kelvraNotificationIcon({empty}, drawing);
  EXPECT_TRUE(icon.nameOrUri.isEmpty());
  ASSERT_FALSE(icon.image.isNull());
  EXPECT_EQ(icon.image.width, 64);
  // Drawn: some pixel is not transparent.
  bool drawn = false;
  for (qsizetype i = 3; i < icon.image.rgba.size() && !drawn; i += 4)
    drawn = icon.image.rgba[i] != 0;
  EXPECT_TRUE(drawn);

  EXPECT_TRUE(kelvraNotificationIcon({empty}, QStringLiteral("/nonexistent.svg")).image.isNull());
}

}  // namespace
}  // namespace kelvra
