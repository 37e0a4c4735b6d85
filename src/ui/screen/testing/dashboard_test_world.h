#pragma once

#include <QImage>
#include <QThreadPool>
#include <memory>
#include <vector>

#include "base/preferences.h"
#include "platform/app_registry/app_registry.h"
#include "platform/desktop/fake/fake_file_revealer.h"
#include "ui/kit/icons/app_icon_provider.h"
#include "ui/screen/fake/fake_screen_filter.h"
#include "ui/screen/screen_context.h"
#include "ui/screen/testing/held_services.h"

namespace kelvra::testing {

// A screen context over held services, an in-memory filter and preferences,
// a fixed app registry and a recording file revealer: what a dashboard view
// model needs, with the test deciding when each load ends.
struct DashboardTestWorld {
  DashboardTestWorld() {
    registry->add({"org.gnome.Terminal", "Terminal", "", {}, "", ""});
    ScreenContext::Dependencies dependencies;
    dependencies.currentEnvironment = [this] {
      ScreenEnvironment environment;
      environment.mode = mode;
      environment.dataService = data;
      environment.browsingHistoryService = browsing;
      environment.exportCoordinator = exporter;
      return environment;
    };
    dependencies.navigate = [this](NavigationDestination destination) {
      navigated.push_back(destination);
    };
    dependencies.filter = &filter;
    dependencies.preferences = preferences;
    dependencies.iconProvider = &icons;
    dependencies.appRegistry = registry;
    dependencies.fileRevealer = revealer;
    context = std::make_unique<ScreenContext>(std::move(dependencies));
  }

  ~DashboardTestWorld() {
    // Let blocked workers return before the services go.
    data->calls.releaseAll();
    browsing->calls.releaseAll();
    QThreadPool::globalInstance()->waitForDone();
  }

  AppMode mode = AppMode::live;
  std::shared_ptr<HeldScreenTimeDataService> data = std::make_shared<HeldScreenTimeDataService>();
  std::shared_ptr<HeldBrowsingHistoryService> browsing =
      std::make_shared<HeldBrowsingHistoryService>();
  std::shared_ptr<ExportCoordinating> exporter;
  FakeScreenFilter filter{dateFromSeconds(1'773'014'400),
                          dateFromSeconds(1'773'100'799)};  // 2026-03-09 UTC
  std::shared_ptr<InMemoryPreferencesStore> preferences =
      std::make_shared<InMemoryPreferencesStore>();
  std::shared_ptr<platform::FakeAppRegistry> registry =
      std::make_shared<platform::FakeAppRegistry>();
  kit::AppIconProvider icons{registry, [](const QString&, int) { return QImage(); }};
  std::shared_ptr<platform::FakeFileRevealer> revealer =
      std::make_shared<platform::FakeFileRevealer>();
  std::vector<NavigationDestination> navigated;
  std::unique_ptr<ScreenContext> context;
};

// Starts a view model the way QML does: context first, then complete.
template <typename ViewModel>
std::unique_ptr<ViewModel> startViewModel(DashboardTestWorld& world) {
  auto viewModel = std::make_unique<ViewModel>();
  viewModel->classBegin();
  viewModel->setContext(world.context.get());
  viewModel->componentComplete();
  return viewModel;
}

}  // namespace kelvra::testing
