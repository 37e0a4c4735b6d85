// The symbol names the shell's tables hand to its views, against the kit's
// set: a name missing there would draw an empty tile in the sidebar or the
// onboarding pages.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/menu_bar_extra_model.h"
#include "app/navigation.h"
#include "app/onboarding_model.h"
#include "base/preferences.h"
#include "ui/kit/icons/symbol_icon.h"

namespace kelvra {
namespace {

std::vector<std::string> missingSymbols(const QStringList& names) {
  std::vector<std::string> missing;
  for (const auto& name : kit::SymbolIcon::missingSymbols(names))
    missing.push_back(name.toStdString());
  return missing;
}

TEST(ShellSymbolsTest, EveryNameTheShellTablesUseIsInTheKitSet) {
  QStringList names;
  for (const auto destination : allNavigationDestinations()) {
    const std::string_view name = icon(destination);
    names.append(QString::fromUtf8(name.data(), qsizetype(name.size())));
  }
  for (const auto& page : onboardingPageTable()) {
    names.append(QString::fromStdString(page.icon));
    for (const auto& feature : page.features) names.append(QString::fromStdString(feature.icon));
  }
  OnboardingModel onboarding(std::make_shared<InMemoryPreferencesStore>(), nullptr);
  for (int step = 0; step < onboarding.stepCount(); ++step) {
    names.append(onboarding.continueIcon());
    if (!onboarding.isClosingStep()) onboarding.advance();
  }
  names.append(MenuBarExtraModel::symbolNames());
  ASSERT_GT(names.size(), 30);
  EXPECT_THAT(missingSymbols(names), ::testing::IsEmpty());
}

}  // namespace
}  // namespace kelvra
