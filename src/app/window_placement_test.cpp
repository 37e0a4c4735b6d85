#include "app/window_placement.h"

#include <gtest/gtest.h>

namespace kelvra {
namespace {

const QSize kDefault(1360, 860);
const QSize kMinimum(960, 620);
const QRect kPrimary(0, 0, 1600, 1000);
const QRect kSecond(1600, 0, 1920, 1080);

// The title bar (40 px with its top border) and 8 px borders stay on screen.
TEST(WindowPlacement, OpensInsideTheAvailableArea) {
  const struct {
    const char* name;
    std::optional<QRect> remembered;
    QList<QRect> areas;
    QRect expected;
  } cases[] = {
      {"first run: centred", std::nullopt, {kPrimary}, QRect(120, 86, 1360, 860)},
      {"small screen below a panel: shrunk, not below the minimum",
       std::nullopt,
       {QRect(0, 27, 1280, 693)},
       QRect(8, 67, 1264, 645)},
      {"remembered on the second screen", QRect(1700, 100, 1000, 700), {kPrimary, kSecond}, QRect(1700, 100, 1000, 700)},
      {"remembered partly below the screen: moved up", QRect(100, 400, 1360, 860), {kPrimary}, QRect(100, 132, 1360, 860)},
      {"remembered above the screen: title bar brought back", QRect(100, -200, 1000, 700), {kPrimary},
       QRect(100, 40, 1000, 700)},
      {"remembered larger than the screen", QRect(0, 0, 3000, 2000), {kPrimary}, QRect(8, 40, 1584, 952)},
      {"remembered on a screen that is gone", QRect(4000, 100, 1000, 700), {kPrimary}, QRect(120, 86, 1360, 860)},
      {"screen smaller than the minimum", std::nullopt, {QRect(0, 0, 800, 600)}, QRect(8, 40, 784, 552)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(placeMainWindow(c.remembered, c.areas, c.areas.first(), kDefault, kMinimum), c.expected) << c.name;
  }
}

TEST(WindowPlacement, GeometryTextRoundTrips) {
  for (const QRect& geometry : {QRect(120, 86, 1360, 860), QRect(-20, -5, 960, 620)}) {
    EXPECT_EQ(decodeWindowGeometry(encodeWindowGeometry(geometry)), geometry);
  }
  EXPECT_EQ(encodeWindowGeometry(QRect(-20, 86, 1360, 860)), QStringLiteral("1360x860-20+86"));
  for (const char* bad : {"", "1360x860", "0x860+1+1", "axb+1+1", "1360x860+1+1 ", "99999999x1+0+0"}) {
    EXPECT_FALSE(decodeWindowGeometry(QString::fromLatin1(bad))) << bad;
  }
}

}  // namespace
}  // namespace kelvra
