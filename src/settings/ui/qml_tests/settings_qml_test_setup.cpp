#include <QtQml/qqml.h>
#include <QtQml/qqmlextensionplugin.h>

#include <QCoreApplication>
#include <QObject>

#include "settings/ui/settings_ui_test_support.h"

Q_IMPORT_QML_PLUGIN(Kelvra_KitPlugin)
Q_IMPORT_QML_PLUGIN(Kelvra_ScreenPlugin)
Q_IMPORT_QML_PLUGIN(Kelvra_SettingsPlugin)

namespace {

// What the QML tests reach as the singleton `SettingsTestWorld` of the
// module Kelvra.SettingsTest: a screen context over in-memory preferences,
// in the live or the demo environment.
class SettingsTestWorld : public QObject {
  Q_OBJECT
  Q_PROPERTY(kelvra::ScreenContext* context READ context CONSTANT)

 public:
  kelvra::ScreenContext* context() { return m_world.context.get(); }

  Q_INVOKABLE void setDemo(bool demo) {
    m_world.mode = demo ? kelvra::AppMode::demo : kelvra::AppMode::live;
    m_world.context->environmentDidChange();
  }

 private:
  kelvra::settings::testing::TestWorld m_world;
};

void registerTestWorld() {
  qmlRegisterSingletonType<SettingsTestWorld>(
      "Kelvra.SettingsTest", 1, 0, "SettingsTestWorld",
      [](QQmlEngine*, QJSEngine*) -> QObject* { return new SettingsTestWorld; });
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(registerTestWorld)

#include "settings_qml_test_setup.moc"
