#include <QtQml/qqmlextensionplugin.h>

// The kit is a static QML module: link its plugin into the test runner the way
// the application does.
Q_IMPORT_QML_PLUGIN(Kelvra_KitPlugin)
