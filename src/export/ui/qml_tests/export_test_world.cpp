#include <QtQml/qqmlextensionplugin.h>

#include <QCoreApplication>
#include <QObject>
#include <QQmlEngine>
#include <memory>

#include "export/ui/export_ui_test_support.h"

Q_IMPORT_QML_PLUGIN(Kelvra_KitPlugin)
Q_IMPORT_QML_PLUGIN(Kelvra_ScreenPlugin)
Q_IMPORT_QML_PLUGIN(Kelvra_ExportPlugin)

namespace kelvra {

// The export screen's test world for the Qt Quick tests: a view model over
// fakes, with gates the tests open and failures they set.
class ExportTestWorld : public QObject {
  Q_OBJECT
  Q_PROPERTY(kelvra::ExportsViewModel* viewModel READ viewModel CONSTANT)
  Q_PROPERTY(kelvra::ScreenContext* context READ context CONSTANT)

 public:
  ExportTestWorld() : m_world(std::make_unique<testing::ExportScreenWorld>()) {
    m_viewModel = m_world->open();
  }
  ~ExportTestWorld() override {
    openGates();
    m_viewModel.reset();
  }

  ExportsViewModel* viewModel() const { return m_viewModel.get(); }
  ScreenContext* context() const { return m_world->context.get(); }

  Q_INVOKABLE void holdBuilds() {
    m_world->coordinator->buildGate = std::make_shared<testing::Gate>();
  }
  Q_INVOKABLE void holdRuns() { m_world->coordinator->runGate = std::make_shared<testing::Gate>(); }
  Q_INVOKABLE void openGates() {
    if (auto gate = m_world->coordinator->buildGate) gate->open();
    if (auto gate = m_world->coordinator->runGate) gate->open();
  }
  Q_INVOKABLE void failBuilds(const QString& message) {
    m_world->coordinator->buildError = message.toStdString();
  }
  Q_INVOKABLE bool isIdle() const {
    return m_world->context->pendingWork() == 0 && !m_world->run->isExporting();
  }

 private:
  std::unique_ptr<testing::ExportScreenWorld> m_world;
  std::unique_ptr<ExportsViewModel> m_viewModel;
};

}  // namespace kelvra

static void registerExportTestWorld() {
  qmlRegisterType<kelvra::ExportTestWorld>("Kelvra.ExportTesting", 1, 0, "ExportTestWorld");
}
Q_COREAPP_STARTUP_FUNCTION(registerExportTestWorld)

#include "export_test_world.moc"
