// The Kelvra.Input views are static QML modules: link their plugins into the
// test runner the way the application does, and give the tests a screen
// context over in-memory preferences and a fake input control.
#include <QtQml/qqmlextensionplugin.h>

#include <QCoreApplication>
#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <memory>

#include "input/input_tracking_controlling.h"
#include "store/empty_screen_time_data_service.h"
#include "ui/screen/fake/fake_screen_filter.h"
#include "ui/screen/screen_context.h"

Q_IMPORT_QML_PLUGIN(Kelvra_KitPlugin)
Q_IMPORT_QML_PLUGIN(Kelvra_ScreenPlugin)
Q_IMPORT_QML_PLUGIN(Kelvra_InputPlugin)

namespace kelvra {

class InputTestWorld : public QObject {
  Q_OBJECT
  Q_PROPERTY(kelvra::ScreenContext* context READ context CONSTANT)
  Q_PROPERTY(QStringList controlCalls READ controlCalls)

 public:
  InputTestWorld() {
    ScreenContext::Dependencies dependencies;
    dependencies.currentEnvironment = [this] {
      ScreenEnvironment environment;
      environment.mode = AppMode::live;
      environment.dataService = m_data;
      environment.inputTracking = m_control;
      return environment;
    };
    dependencies.filter = &m_filter;
    dependencies.preferences = m_preferences;
    m_context = std::make_unique<ScreenContext>(std::move(dependencies));
  }

  ScreenContext* context() const { return m_context.get(); }
  QStringList controlCalls() const {
    QStringList calls;
    for (const auto& call : m_control->calls) calls.append(QString::fromStdString(call));
    return calls;
  }
  Q_INVOKABLE void reset() {
    for (const char* key :
         {"inputTrackingEnabled", "inputTrackingKeystrokeLevel", "inputTrackingCursorLevel",
          "inputTrackingPausedUntil", "inputTrackingRawRetentionDays"}) {
      m_preferences->remove(key);
    }
    m_control->calls.clear();
    m_control->storedData = false;
  }
  // What the control answers when asked whether input is stored.
  Q_INVOKABLE void setStoredData(bool stored) { m_control->storedData = stored; }
  Q_INVOKABLE QString storedText(const QString& key) const {
    return QString::fromStdString(m_preferences->stringValue(key.toStdString()).value_or(""));
  }

 private:
  std::shared_ptr<PreferencesStore> m_preferences = std::make_shared<InMemoryPreferencesStore>();
  std::shared_ptr<FakeInputTrackingControl> m_control =
      std::make_shared<FakeInputTrackingControl>();
  std::shared_ptr<ScreenTimeDataServing> m_data = std::make_shared<EmptyScreenTimeDataService>();
  FakeScreenFilter m_filter;
  std::unique_ptr<ScreenContext> m_context;
};

namespace {
void registerTestWorld() {
  qmlRegisterSingletonType<InputTestWorld>(
      "Kelvra.InputTest", 1, 0, "InputTestWorld",
      [](QQmlEngine*, QJSEngine*) -> QObject* { return new InputTestWorld; });
}
Q_COREAPP_STARTUP_FUNCTION(registerTestWorld)
}  // namespace

}  // namespace kelvra

#include "input_qml_test_setup.moc"
