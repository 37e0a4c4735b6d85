#include "app/layout_faults.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <memory>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kelvra {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

std::vector<std::string> faultsOf(const char* body) {
  QQmlEngine engine;
  QQmlComponent component(&engine);
  component.setData(QByteArray("import QtQuick\nimport QtQuick.Controls.Basic\nItem { width: 400; height: 300\n") +
                        body + "\n}",
                    QUrl(QStringLiteral("qrc:/layout_faults_test.qml")));
  std::unique_ptr<QObject> root(component.create());
  EXPECT_TRUE(root) << component.errorString().toStdString();
  return root ? findLayoutFaults(qobject_cast<QQuickItem*>(root.get())) : std::vector<std::string>{};
}

TEST(LayoutFaultsTest, SoundRowsAndFreelyPlacedControlsPass) {
  EXPECT_THAT(faultsOf("Row { spacing: 4; Button { text: \"Day\" } Button { text: \"Week\" } }"), IsEmpty());
  EXPECT_THAT(faultsOf("Flow { width: 200; Button { width: 150 } Button { width: 150 } }"), IsEmpty());
  // A badge laid over a card's corner is placed there on purpose.
  EXPECT_THAT(faultsOf("Item { Button { width: 80 } Button { x: 40; width: 80 } }"), IsEmpty());
  // Out of sight: hidden, or drawn fully transparent.
  EXPECT_THAT(faultsOf("Button { visible: false; width: 0 }"), IsEmpty());
  EXPECT_THAT(faultsOf("Item { opacity: 0; Button { height: 0 } }"), IsEmpty());
}

TEST(LayoutFaultsTest, ACollapsedControlIsNamedWithWhereItSits) {
  EXPECT_THAT(faultsOf("Control { objectName: \"groupBy\"; x: 12; y: 30; width: 8; height: 0 }"),
              ElementsAre("Control \"groupBy\" at 12,30 (8 x 0 px) takes no room"));
  EXPECT_THAT(faultsOf("TextField { width: 0 }"), ElementsAre(HasSubstr("takes no room")));
}

TEST(LayoutFaultsTest, PlacedControlsMayNeitherOverlapNorStickOut) {
  EXPECT_THAT(faultsOf("Row { spacing: -20; Button { text: \"Website\" } Button { text: \"App\" } }"),
              ElementsAre(::testing::AllOf(HasSubstr("\"Website\""), HasSubstr("overlaps"), HasSubstr("\"App\""))));
  // Chips in a row given less width than one chip takes.
  EXPECT_THAT(faultsOf("Flow { width: 20; Button { text: \"Firefox\"; width: 80 } }"),
              ElementsAre(HasSubstr("\"Firefox\" at 0,0 (80 x 40 px) sticks out of the QQuickFlow that places it "
                                    "(20 x 40 px)")));
}

TEST(LayoutFaultsTest, ATextMayNotBeDrawnAcrossAControl) {
  // A caption laid under a picker instead of below it.
  EXPECT_THAT(faultsOf("Item { ComboBox { objectName: \"groupBy\"; width: 120; height: 30 }\n"
                       "Text { y: 20; text: \"Group by\" } }"),
              ElementsAre(::testing::AllOf(HasSubstr("Text \"Group by\""), HasSubstr("is drawn across"),
                                           HasSubstr("\"groupBy\""))));
  // Below it; a control's own label; a wide text box whose words end before
  // the control; a text its clipping view hides.
  EXPECT_THAT(faultsOf("Column { ComboBox { width: 120 } Text { text: \"Group by\" } }"), IsEmpty());
  EXPECT_THAT(faultsOf("Button { text: \"Save\" }"), IsEmpty());
  EXPECT_THAT(faultsOf("Item { Button { x: 200; width: 80 } Text { width: 300; text: \"Short\" } }"), IsEmpty());
  EXPECT_THAT(faultsOf("Item { Button { y: 100; width: 80 }\n"
                       "Item { width: 200; height: 50; clip: true; Text { y: 100; text: \"Below\" } } }"),
              IsEmpty());
}

}  // namespace
}  // namespace kelvra
