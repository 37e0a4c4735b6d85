#include "app/app_services.h"

#include <exception>

#include "base/data_access.h"
#include "base/log.h"
#include "base/perf_trace.h"

namespace kelvra {
namespace {

void runLogged(const std::string& name, const std::string& failurePrefix, const std::function<void()>& run) {
  try {
    run();
  } catch (const std::exception& error) {
    logLine("KelvraApp", (failurePrefix.empty() ? "Failed to " + name + ": " : failurePrefix) + error.what(),
            LogLevel::Error);
  } catch (...) {
    logLine("KelvraApp", (failurePrefix.empty() ? "Failed to " + name + ": " : failurePrefix) + "unknown error",
            LogLevel::Error);
  }
}

}  // namespace

bool AppServices::startIfNeeded() {
  if (m_started) return false;
  DataAccessContext::withScope(DataAccessScope::background("app-services"), [this] {
    const double start = PerfTrace::begin("KelvraApp.startAppServicesIfNeeded");
    // Set before any step runs, so a step that re-enters cannot start twice.
    m_started = true;
    for (const auto& step : m_startSteps) {
      if (step.condition && !step.condition()) continue;
      runLogged(step.name, step.failurePrefix, step.run);
    }
    PerfTrace::end("KelvraApp.startAppServicesIfNeeded", start);
  });
  return true;
}

void AppServices::stop() {
  if (!m_started) return;
  for (const auto& step : m_stopSteps) runLogged(step.name, {}, step.run);
  m_started = false;
}

std::vector<std::string> AppServices::startStepNames() const {
  std::vector<std::string> names;
  for (const auto& step : m_startSteps) names.push_back(step.name);
  return names;
}

}  // namespace kelvra
