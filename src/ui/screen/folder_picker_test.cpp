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

}  // namespace
}  // namespace kelvra
