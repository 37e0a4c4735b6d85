#pragma once

#include <filesystem>
#include <memory>

#include "store/models.h"
#include "telemetry/paddox_telemetry_ingestor.h"
#include "telemetry/paddox_telemetry_types.h"

namespace kelvra {

// What the telemetry screens ask of the import: its status, one import and
// the dashboard of a range. Synchronous and blocking on files: screens call
// it from a worker. The live service works on the events file and
// paddox-telemetry.db, the demo on fixed sample data, the empty one (the
// self-test) on nothing.
class PaddoxTelemetryServing {
 public:
  virtual ~PaddoxTelemetryServing() = default;

  // Never throws.
  virtual PaddoxTelemetryStatus status(bool isEnabled) = 0;
  // Throws FileError or ScreenTimeDataError; a failed import changes nothing.
  virtual PaddoxTelemetryImportResult importNewEvents() = 0;
  // Throws ScreenTimeDataError.
  virtual PaddoxTelemetryDashboardData dashboardData(const FilterSnapshot& filters) = 0;
  // The file the outside tool appends to.
  virtual std::filesystem::path eventsFilePath() const = 0;
  // Stops the process's background importer (switching telemetry off).
  virtual void stopAutomaticImport() {}
};

// Over the ingestor and its store.
class LivePaddoxTelemetryService final : public PaddoxTelemetryServing {
 public:
  // `stopAutomaticImport` stops the process's auto-importer.
  LivePaddoxTelemetryService(std::shared_ptr<PaddoxTelemetryIngestor> ingestor,
                             std::function<void()> stopAutomaticImport = {});

  PaddoxTelemetryStatus status(bool isEnabled) override { return m_ingestor->status(isEnabled); }
  PaddoxTelemetryImportResult importNewEvents() override { return m_ingestor->importNewEvents(); }
  PaddoxTelemetryDashboardData dashboardData(const FilterSnapshot& filters) override {
    return m_ingestor->store().dashboardData(filters);
  }
  std::filesystem::path eventsFilePath() const override { return m_ingestor->eventsFileURL(); }
  void stopAutomaticImport() override {
    if (m_stopAutomaticImport) m_stopAutomaticImport();
  }

 private:
  std::shared_ptr<PaddoxTelemetryIngestor> m_ingestor;
  std::function<void()> m_stopAutomaticImport;
};

// Reads and writes nothing: no file, no events, nothing imported.
class EmptyPaddoxTelemetryService final : public PaddoxTelemetryServing {
 public:
  PaddoxTelemetryStatus status(bool isEnabled) override {
    PaddoxTelemetryStatus status;
    status.isEnabled = isEnabled;
    status.eventFilePath = eventsFilePath().string();
    return status;
  }
  PaddoxTelemetryImportResult importNewEvents() override { return {}; }
  PaddoxTelemetryDashboardData dashboardData(const FilterSnapshot&) override { return {}; }
  std::filesystem::path eventsFilePath() const override {
    return PaddoxTelemetryIngestor::defaultEventsFilePath();
  }
};

}  // namespace kelvra
