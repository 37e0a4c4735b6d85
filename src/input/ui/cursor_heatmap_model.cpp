#include "cursor_heatmap_model.h"

#include <algorithm>
#include <future>

#include "store/screen_time_data_error.h"
#include "ui/kit/icons/app_icon_provider.h"

namespace kelvra {
namespace {

// Runs `query` on a thread of its own in the caller's data-access scope, so
// the card's four queries run at once.
template <typename Query>
auto runConcurrently(Query query) {
  return std::async(std::launch::async,
                    [scope = DataAccessContext::current(), query = std::move(query)] {
                      return DataAccessContext::withOptionalScope(scope, query);
                    });
}

}  // namespace

CursorHeatmapModel::CursorHeatmapModel(QObject* parent)
    : InputCardModel("CursorHeatmapView.load", parent) {}

QString CursorHeatmapModel::bundleDisplayName(const QString& bundleID) {
  return kit::AppIconProvider::shortName(bundleID);
}

QList<kit::PickerOption> CursorHeatmapModel::appOptions() const {
  auto* provider = context() ? context()->iconProvider() : nullptr;
  const auto title = [provider](const QString& id) {
    if (provider) {
      if (auto name = provider->cachedName(id)) return *name;
    }
    return bundleDisplayName(id);
  };
  QList<kit::PickerOption> options;
  options.append({QString(), QStringLiteral("All apps")});
  bool selectedListed = m_selectedBundleID.isEmpty();
  for (const auto& raw : m_bundleIDs) {
    const QString id = QString::fromStdString(raw);
    selectedListed = selectedListed || id == m_selectedBundleID;
    options.append({id, title(id)});
  }
  // An app that left the list stays choosable, so the picker shows the
  // filter in force.
  if (!selectedListed) {
    options.append({m_selectedBundleID, title(m_selectedBundleID)});
  }
  return options;
}

QList<ScreenPickerOption> CursorHeatmapModel::screenOptions() const {
  QList<ScreenPickerOption> options;
  for (int id : m_screens) options.append({id, QStringLiteral("Screen %1").arg(id + 1)});
  return options;
}

std::shared_ptr<const HeatmapScene> CursorHeatmapModel::selectedScene() const {
  const auto found = m_scenes.find(m_selectedScreenID);
  if (found != m_scenes.end()) return found->second;
  return std::make_shared<const HeatmapScene>();
}

QVariant CursorHeatmapModel::scene() const {
  return QVariant::fromValue(selectedScene());
}

void CursorHeatmapModel::pickApp(const QString& bundleID) {
  if (bundleID == m_selectedBundleID) return;
  m_selectedBundleID = bundleID;
  Q_EMIT appOptionsChanged();
  requestLoad();
}

void CursorHeatmapModel::pickScreen(int screenID) {
  if (screenID == m_selectedScreenID) return;
  m_selectedScreenID = screenID;
  Q_EMIT sceneChanged();
}

void CursorHeatmapModel::load() {
  if (!loadingForRefresh()) setErrorMessage({});
  const Date from = rangeStart();
  const Date to = rangeEnd();
  std::optional<std::string> bundle;
  if (!m_selectedBundleID.isEmpty()) bundle = m_selectedBundleID.toStdString();
  runner()->request(
      "heatmap",
      [from, to, bundle](const ScreenEnvironment& environment) {
        const auto data = environment.dataService;
        auto screens =
            runConcurrently([data, from, to] { return data->fetchInputScreenIDs(from, to); });
        auto apps =
            runConcurrently([data, from, to] { return data->fetchInputBundleIDs(from, to); });
        auto bins = runConcurrently([data, from, to, bundle] {
          return data->fetchCursorHeatmapBins(from, to, std::nullopt, bundle);
        });
        auto clicks = runConcurrently([data, from, to, bundle] {
          return data->fetchClickLocations(from, to, std::nullopt, bundle, kClickLimit);
        });
        std::vector<platform::MonitorFrame> frames;
        if (environment.monitorLayout) frames = environment.monitorLayout->monitors();

        Result result;
        result.screens = screens.get();
        result.apps = apps.get();
        const auto allBins = bins.get();
        const auto allClicks = clicks.get();
        result.hasBins = !allBins.empty();

        std::map<int, HeatmapScene> scenes;
        for (int id : result.screens) scenes[id];
        scenes[0];
        for (const auto& bin : allBins) scenes[bin.screenID].bins.push_back(bin);
        for (const auto& click : allClicks) scenes[click.screenID].clicks.push_back(click);
        for (auto& [id, scene] : scenes) {
          if (id >= 0 && static_cast<std::size_t>(id) < frames.size()) {
            const auto& frame = frames[static_cast<std::size_t>(id)];
            scene.screenFrame = QRectF(frame.x, frame.y, frame.width, frame.height);
          }
          result.scenes.emplace(id, std::make_shared<const HeatmapScene>(std::move(scene)));
        }
        return result;
      },
      [this](LoadResult<Result> loaded) {
        if (!loaded.ok()) {
          setErrorMessage(QString::fromStdString(dataLoadErrorMessage(loaded.error())));
          if (!m_hasResult) {
            m_hasResult = true;
            Q_EMIT resultChanged();
          }
          return;
        }
        apply(std::move(loaded.value()));
      });
}

void CursorHeatmapModel::apply(Result result) {
  setErrorMessage({});
  m_screens = result.screens.empty() ? std::vector<int>{0} : std::move(result.screens);
  m_bundleIDs = std::move(result.apps);
  if (std::find(m_screens.begin(), m_screens.end(), m_selectedScreenID) == m_screens.end()) {
    m_selectedScreenID = m_screens.front();
  }
  m_scenes = std::move(result.scenes);
  m_hasBins = result.hasBins;
  m_hasResult = true;
  if (auto* provider = context() ? context()->iconProvider() : nullptr) {
    QStringList ids;
    for (const auto& id : m_bundleIDs) ids.append(QString::fromStdString(id));
    provider->prefetch(ids, static_cast<int>(ids.size()), 16);
  }
  Q_EMIT resultChanged();
  Q_EMIT appOptionsChanged();
  Q_EMIT sceneChanged();
}

}  // namespace kelvra
