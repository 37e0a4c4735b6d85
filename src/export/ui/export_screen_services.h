#pragma once

#include <functional>
#include <memory>

#include "app/app_environment.h"
#include "base/clock.h"
#include "base/preferences.h"

namespace kelvra {

class ExportServices;

// What the composition root hands the export screen (AppEnvironment's
// exportScreen, the same for live and demo).

// Over the live application's exports: its schedule store and runner, the
// Secret Service, the presets in the data folder and the snapshot writer.
// `exports` must outlive every copy.
ExportScreenServices makeLiveExportScreenServices(
    ExportServices& exports, std::shared_ptr<PreferencesStore> preferences,
    std::function<void(double delaySeconds)> requestSnapshotWrite, const Clock& clock);

// Self-tests and screenshots: the stores in a temporary folder (removed with
// the last copy), secrets in memory, a schedule runner whose runs do nothing
// and no snapshot writer.
ExportScreenServices makeOfflineExportScreenServices(std::shared_ptr<PreferencesStore> preferences,
                                                     const Clock& clock);

}  // namespace kelvra
