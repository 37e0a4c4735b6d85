#include <QApplication>
#include <QCommandLineParser>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>

#include "app/qml_message_guard.h"
#include "base/log.h"

Q_IMPORT_QML_PLUGIN(Kelvra_AppPlugin)

int main(int argc, char* argv[]) {
  kelvra::QmlMessageGuard messages;
  // Charts in QML need a widgets application.
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kelvra"));
  QApplication::setOrganizationName(QStringLiteral("kelvra"));
  QApplication::setDesktopFileName(QStringLiteral("kelvra"));
  QQuickStyle::setStyle(QStringLiteral("Basic"));

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Kelvra: personal time tracking and focus."));
  parser.addHelpOption();
  const QCommandLineOption selfTest(QStringLiteral("self-test"),
                                    QStringLiteral("Load the interface, report QML warnings and exit."));
  parser.addOption(selfTest);
  parser.process(app);

  // Until the tray icon exists, closing the last window ends the program.
  QApplication::setQuitOnLastWindowClosed(true);

  QQmlApplicationEngine engine;
  bool created = true;
  QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app, [&] { created = false; });
  engine.load(QUrl(QStringLiteral("qrc:/Kelvra/App/Main.qml")));
  if (!created || engine.rootObjects().isEmpty()) {
    kelvra::logLine("Kelvra", "The main window could not be created", kelvra::LogLevel::Error);
    return 1;
  }

  if (parser.isSet(selfTest)) {
    // Let bindings settle and the first frame render before judging.
    QTimer::singleShot(500, &app, &QCoreApplication::quit);
    app.exec();
    const int warnings = messages.warningCount();
    if (warnings > 0) {
      kelvra::logLine("Kelvra", "Self-test failed: " + std::to_string(warnings) + " QML warning(s)",
                      kelvra::LogLevel::Error);
      return 1;
    }
    kelvra::logLine("Kelvra", "Self-test passed");
    return 0;
  }
  return app.exec();
}
