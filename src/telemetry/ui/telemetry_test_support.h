#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "base/data_access.h"
#include "store/screen_time_data_error.h"
#include "telemetry/paddox_telemetry_serving.h"
#include "tests/support/event_waits.h"

namespace kelvra::testing {

// A telemetry service that records its calls (with their scopes) and whose
// imports can be held until the test releases them.
class FakeTelemetryService final : public PaddoxTelemetryServing {
 public:
  PaddoxTelemetryStatus status(bool isEnabled) override {
    record("status");
    PaddoxTelemetryStatus status;
    status.isEnabled = isEnabled;
    status.eventFilePath = "/home/ann/.local/share/kelvra/paddox-telemetry/events.ndjson";
    return status;
  }
  PaddoxTelemetryImportResult importNewEvents() override {
    record("import");
    std::unique_lock lock(m_mutex);
    m_released.wait(lock, [this] { return !m_holdImports; });
    return importResult;
  }
  PaddoxTelemetryDashboardData dashboardData(const FilterSnapshot&) override {
    record("dashboard");
    if (failDashboard) throw ScreenTimeDataError::permissionDenied("/data/paddox-telemetry.db");
    return data;
  }
  std::filesystem::path eventsFilePath() const override { return "/home/ann/events.ndjson"; }
  void stopAutomaticImport() override { record("stop"); }

  void holdImports() {
    std::lock_guard lock(m_mutex);
    m_holdImports = true;
  }
  void releaseImports() {
    std::lock_guard lock(m_mutex);
    m_holdImports = false;
    m_released.notify_all();
  }

  std::vector<std::string> calls() const {
    std::lock_guard lock(m_mutex);
    return m_calls;
  }
  std::vector<std::string> scopes() const {
    std::lock_guard lock(m_mutex);
    return m_scopes;
  }
  int count(const std::string& call) const {
    std::lock_guard lock(m_mutex);
    int n = 0;
    for (const auto& c : m_calls) n += c == call ? 1 : 0;
    return n;
  }
  int importCalls() const { return count("import"); }
  int dashboardCalls() const { return count("dashboard"); }

  PaddoxTelemetryDashboardData data;
  PaddoxTelemetryImportResult importResult;
  std::atomic<bool> failDashboard{false};

 private:
  void record(const std::string& call) {
    std::lock_guard lock(m_mutex);
    m_calls.push_back(call);
    m_scopes.push_back(describeScope(DataAccessContext::current()));
  }

  mutable std::mutex m_mutex;
  std::condition_variable m_released;
  bool m_holdImports = false;
  std::vector<std::string> m_calls;
  std::vector<std::string> m_scopes;
};

}  // namespace kelvra::testing
