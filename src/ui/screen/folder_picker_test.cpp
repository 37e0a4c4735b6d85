#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QtQml/QQmlExtensionPlugin>

#include <gtest/gtest.h>

#include "platform/desktop/fake/fake_folder_chooser.h"
#include "ui/screen/screen_context.h"

Q_IMPORT_QML_PLUGIN(Kelvra_KitPlugin)
Q_IMPORT_QML_PLUGIN(Kelvra_ScreenPlugin)

namespace kelvra {
namespace {

TEST(FolderPickerTest, ReportsTheDesktopsChoiceAndIgnoresOtherRequests) {
  auto chooser = std::make_shared<platform::FakeFolderChooser>();
  ScreenContext::Dependencies dependencies;
  dependencies.folderChooser = chooser;
  ScreenContext context(std::move(dependencies));

  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/"));
  QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Kelvra/Screen/FolderPicker.qml")));
  std::unique_ptr<QObject> picker(component.createWithInitialProperties(
      {{QStringLiteral("context"), QVariant::fromValue(&context)},
       {QStringLiteral("currentFolder"), QStringLiteral("/home/ann")}}));
  ASSERT_TRUE(picker) << component.errorString().toStdString();
  QSignalSpy chosen(picker.get(), SIGNAL(chosen(QString)));
  QSignalSpy failed(picker.get(), SIGNAL(failed(QString)));

  // Another screen's request finishing first changes nothing here.
  context.chooseFolder(QStringLiteral("Other"), {}, {});
  QMetaObject::invokeMethod(picker.get(), "open");
  ASSERT_EQ(chooser->requests.size(), 2u);
  EXPECT_EQ(chooser->requests[1].currentFolder, QStringLiteral("/home/ann"));
  chooser->finish({platform::FolderChoiceStatus::chosen, QStringLiteral("/elsewhere"), {}});
  EXPECT_EQ(chosen.count(), 0);
  chooser->finish({platform::FolderChoiceStatus::chosen, QStringLiteral("/home/ann/Exports"), {}});
  ASSERT_EQ(chosen.count(), 1);
  EXPECT_EQ(chosen[0][0].toString(), QStringLiteral("/home/ann/Exports"));

  QMetaObject::invokeMethod(picker.get(), "open");
  chooser->finish({platform::FolderChoiceStatus::failed, {}, QStringLiteral("The folder dialog returned no folder.")});
  ASSERT_EQ(failed.count(), 1);
  EXPECT_EQ(failed[0][0].toString(), QStringLiteral("The folder dialog returned no folder."));
}

// Without a portal, Qt's own dialog opens: every QML module it needs is
// installed. Where it cannot open (here: no window to show it in), the
// user is told instead of seeing nothing happen.
TEST(FolderPickerTest, WithoutAPortalQtsOwnDialogOpensOrTheUserIsTold) {
  auto chooser = std::make_shared<platform::FakeFolderChooser>();
  ScreenContext::Dependencies dependencies;
  dependencies.folderChooser = chooser;
  ScreenContext context(std::move(dependencies));
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/"));

  QQmlComponent inWindow(&engine);
  inWindow.setData(R"(
      import QtQuick
      import Kelvra.Screen
      Window {
          id: window
          property var screenContext
          width: 800; height: 600; visible: true
          FolderPicker { objectName: "picker"; context: window.screenContext; currentFolder: "/tmp" }
      })",
                   QUrl());
  std::unique_ptr<QObject> window(
      inWindow.createWithInitialProperties({{QStringLiteral("screenContext"), QVariant::fromValue(&context)}}));
  ASSERT_TRUE(window) << inWindow.errorString().toStdString();
  auto* picker = window->findChild<QObject*>(QStringLiteral("picker"));
  ASSERT_TRUE(picker);
  QSignalSpy failedInWindow(picker, SIGNAL(failed(QString)));
  QMetaObject::invokeMethod(picker, "open");
  chooser->finish({platform::FolderChoiceStatus::noPortal, {}, {}});
  auto* dialog = picker->findChild<QObject*>(QStringLiteral("fallbackFolderDialog"));
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(dialog->property("visible").toBool());
  EXPECT_EQ(failedInWindow.count(), 0);
  QMetaObject::invokeMethod(dialog, "reject");

  QQmlComponent alone(&engine, QUrl(QStringLiteral("qrc:/Kelvra/Screen/FolderPicker.qml")));
  std::unique_ptr<QObject> windowless(
      alone.createWithInitialProperties({{QStringLiteral("context"), QVariant::fromValue(&context)}}));
  ASSERT_TRUE(windowless) << alone.errorString().toStdString();
  QSignalSpy failed(windowless.get(), SIGNAL(failed(QString)));
  QMetaObject::invokeMethod(windowless.get(), "open");
  chooser->finish({platform::FolderChoiceStatus::noPortal, {}, {}});
  ASSERT_EQ(failed.count(), 1);
  EXPECT_EQ(failed[0][0].toString(),
            QStringLiteral("No folder dialog could be opened here. Type the folder's path instead."));
}

}  // namespace
}  // namespace kelvra
