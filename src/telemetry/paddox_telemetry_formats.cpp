#include "telemetry/paddox_telemetry_formats.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace kelvra {

std::string formatPaddoxDuration(double seconds) {
  if (!std::isfinite(seconds) || seconds <= 0) return "0s";
  // Far beyond any real total; keeps the conversion defined.
  const double rounded = std::min(std::round(seconds), 1e15);
  const auto whole = static_cast<long long>(rounded);
  if (whole >= 3600) return std::to_string(whole / 3600) + "h " + std::to_string(whole % 3600 / 60) + "m";
  if (whole >= 60) return std::to_string(whole / 60) + "m";
  return std::to_string(whole) + "s";
}

namespace {

// `path` from "~" when it is home or lies under it.
std::optional<std::string> underHome(const std::string& path, const std::string& home) {
  std::string base = home;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  if (base.empty() || base == "/") return std::nullopt;
  if (path == base) return "~";
  if (path.size() > base.size() && path.compare(0, base.size(), base) == 0 && path[base.size()] == '/') {
    return "~" + path.substr(base.size());
  }
  return std::nullopt;
}

}  // namespace

std::string homeAbbreviatedPath(const std::string& path, const std::string& home) {
  return underHome(path, home).value_or(path);
}

std::string abbreviatedRepoPath(const std::string& repoRoot, const std::string& home) {
  if (auto abbreviated = underHome(repoRoot, home)) return *abbreviated;
  std::string trimmed = repoRoot;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const auto slash = trimmed.find_last_of('/');
  const std::string last = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
  return last.empty() ? repoRoot : last;
}

std::string paddoxImportMessage(const PaddoxTelemetryImportResult& result) {
  if (result.insertedEvents < 1 && result.linesRead != 0) return "Up to date · no new Paddox focus intervals.";
  if (result.insertedEvents < 1) {
    return "Waiting for the first completed Paddox focus interval. Switch Paddox panes or keep the bridge daemon "
           "running for continuous collection.";
  }
  return "Auto-synced " + std::to_string(result.insertedEvents) + " new events (" +
         std::to_string(result.insertedFocusIntervals) + " focus intervals, " +
         std::to_string(result.insertedTraceSummaries) + " trace summaries).";
}

std::string paddoxImportFailedMessage(const std::string& error) { return "Import failed: " + error; }

std::string paddoxSyncMessage(const PaddoxTelemetryImportResult& result) {
  if (result.insertedEvents >= 1) return "Auto-synced " + std::to_string(result.insertedEvents) + " focus intervals.";
  if (result.linesRead != 0) return "Up to date · auto-syncs every 30s";
  return "Waiting for the first completed Paddox focus interval · auto-syncs every 30s";
}

double maxRepoSeconds(const std::vector<PaddoxRepoFocusSummary>& repos) {
  double largest = 0;
  for (const auto& repo : repos) {
    if (std::isfinite(repo.totalSeconds)) largest = std::max(largest, repo.totalSeconds);
  }
  return largest;
}

double paddoxBarFraction(double seconds, double maxSeconds) {
  if (!(maxSeconds > 0) || !std::isfinite(seconds)) return 0;
  return std::clamp(seconds / maxSeconds, 0.0, 1.0);
}

std::string dailyFocusLabel(const std::string& day) { return day.size() >= 5 ? day.substr(day.size() - 5) : day; }

}  // namespace kelvra
