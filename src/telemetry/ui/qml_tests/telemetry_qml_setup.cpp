#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

#include "app/global_filter_store.h"
#include "base/clock.h"
#include "base/preferences.h"
#include "telemetry/ui/telemetry_test_support.h"
#include "ui/screen/screen_context.h"

Q_IMPORT_QML_PLUGIN(Kelvra_KitPlugin)
Q_IMPORT_QML_PLUGIN(Kelvra_ScreenPlugin)
Q_IMPORT_QML_PLUGIN(Kelvra_TelemetryPlugin)

namespace kelvra {
namespace {

// What the Qt Quick tests hand the screens: a context over a fake service
// whose repositories all have no time yet.
class TelemetryTestWorld : public QObject {
  Q_OBJECT
  Q_PROPERTY(kelvra::ScreenContext* context READ context CONSTANT)

 public:
  TelemetryTestWorld() : m_filter(Clock::system(), LocalCalendar(std::string("UTC"))) {
    m_service->data.repoFocus = {{"/srv/atlas", 0, 1}, {"/srv/harbor", 0, 2}};
    m_service->data.repoCount = 2;
    ScreenContext::Dependencies dependencies;
    dependencies.currentEnvironment = [service = m_service] {
      ScreenEnvironment environment;
      environment.mode = AppMode::live;
      environment.telemetry = service;
      return environment;
    };
    dependencies.filter = &m_filter;
    dependencies.preferences = std::make_shared<InMemoryPreferencesStore>();
    m_context = std::make_unique<ScreenContext>(std::move(dependencies));
  }
  ScreenContext* context() const { return m_context.get(); }

 private:
  std::shared_ptr<testing::FakeTelemetryService> m_service = std::make_shared<testing::FakeTelemetryService>();
  GlobalFilterStore m_filter;
  std::unique_ptr<ScreenContext> m_context;
};

void registerWorld() {
  qmlRegisterSingletonType<TelemetryTestWorld>("KelvraTelemetryTest", 1, 0, "World",
                                              [](QQmlEngine*, QJSEngine*) { return new TelemetryTestWorld; });
}
Q_CONSTRUCTOR_FUNCTION(registerWorld)

}  // namespace
}  // namespace kelvra

#include "telemetry_qml_setup.moc"
