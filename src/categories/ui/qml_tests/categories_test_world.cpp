#include "categories/ui/qml_tests/categories_test_world.h"

#include <QtQml/qqml.h>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Kelvra_KitPlugin)
Q_IMPORT_QML_PLUGIN(Kelvra_ScreenPlugin)
Q_IMPORT_QML_PLUGIN(Kelvra_CategoriesPlugin)

namespace kelvra::testing {

CategoriesQmlTestWorld::CategoriesQmlTestWorld(QObject* parent) : QObject(parent) {
  auto& calls = m_world.held->calls;
  calls.answerAutomatically("fetchTopApps", [](const HeldCall&) {
    return std::vector<AppUsageSummary>{
        {"org.gnome.Terminal", 3600, 3}, {"Slack", 1800, 2}, {"firefox-esr", 900, 1}};
  });
  calls.answerAutomatically("fetchCategoryMappings", [](const HeldCall&) {
    return std::vector<AppCategoryMapping>{{"Slack", "Communication"}, {"org.gnome.Terminal", "Development"}};
  });
  calls.answerAutomatically("setCategoryMapping", [](const HeldCall&) { return true; });
  calls.answerAutomatically("removeCategoryMapping", [](const HeldCall&) { return true; });
}

int CategoriesQmlTestWorld::writeCount() const {
  return m_world.held->calls.count("setCategoryMapping") + m_world.held->calls.count("removeCategoryMapping");
}

}  // namespace kelvra::testing

static void registerCategoriesTestWorld() {
  qmlRegisterType<kelvra::testing::CategoriesQmlTestWorld>("Kelvra.CategoriesTest", 1, 0, "CategoriesTestWorld");
}
Q_COREAPP_STARTUP_FUNCTION(registerCategoriesTestWorld)
