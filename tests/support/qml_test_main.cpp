#include <QtQuickTest/quicktest.h>

#include <QQmlEngine>

// Qt Quick Test runner: tst_*.qml files under the folder given with -input,
// with the build tree's QML modules on the import path.
class Setup : public QObject {
  Q_OBJECT
 public Q_SLOTS:
  void qmlEngineAvailable(QQmlEngine* engine) {
    engine->addImportPath(QStringLiteral(KELVRA_QML_IMPORT_DIR));
  }
};

QUICK_TEST_MAIN_WITH_SETUP(kelvra, Setup)

#include "qml_test_main.moc"
