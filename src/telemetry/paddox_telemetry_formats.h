#pragma once

#include <string>
#include <vector>

#include "telemetry/paddox_telemetry_types.h"

namespace kelvra {

// Texts and figures the telemetry screens show, shared by the dashboard and
// the settings pane.

// 59.4 → "59s", 59.5 → "1m", 3600 → "1h 0m", 7265 → "2h 1m"; seconds are
// rounded half away from zero; negative and non-finite values read "0s".
std::string formatPaddoxDuration(double seconds);

// A repository root under `home` from "~" ("~/Projects/app"; home itself is
// "~"), any other by its last path component, or unchanged when that is
// empty ("/"). Only home itself or home followed by "/" counts as under it.
std::string abbreviatedRepoPath(const std::string& repoRoot, const std::string& home);

// A path under `home` from "~" ("~/.local/share/kelvra"), any other unchanged.
std::string homeAbbreviatedPath(const std::string& path, const std::string& home);

// The settings pane's message after an import.
std::string paddoxImportMessage(const PaddoxTelemetryImportResult& result);
// "Import failed: " + the error's text.
std::string paddoxImportFailedMessage(const std::string& error);
// The dashboard's message after the import of an auto-sync.
std::string paddoxSyncMessage(const PaddoxTelemetryImportResult& result);

// The largest repository total, 0 without repositories.
double maxRepoSeconds(const std::vector<PaddoxRepoFocusSummary>& repos);
// A bar's share of the track, 0…1; 0 when the maximum is not above 0.
double paddoxBarFraction(double seconds, double maxSeconds);
// The month and day of a "YYYY-MM-DD" day: its last five characters.
std::string dailyFocusLabel(const std::string& day);

}  // namespace kelvra
