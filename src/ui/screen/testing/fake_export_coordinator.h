#pragma once

#include <stdexcept>

#include "export/export_coordinator.h"
#include "ui/screen/testing/held_calls.h"

namespace kelvra::testing {

// The export coordinator of the reports tests: exportDestination waits for
// the test's answer (a file path, or an error); nothing else is used.
class HeldExportCoordinator final : public ExportCoordinating {
 public:
  mutable HeldCallLog calls;

  std::filesystem::path exportDestination(ExportFormat format, NavigationDestination destination,
                                          const FilterSnapshot& filters) const override {
    auto call = calls.record("exportDestination", filters,
                             rawValue(format) + "/" + std::string(rawValue(destination)));
    return call->wait<std::filesystem::path>();
  }

  std::filesystem::path outputDirectory(
      const std::optional<ExportDeliveryDestination>&) const override {
    return {};
  }
  ExportReport buildSectionReport(ExportSection, const FilterSnapshot&,
                                  const ExportSettings&) const override {
    throw std::logic_error("not used");
  }
  std::pair<KelvraExportRecord, std::string> buildCombinedExport(
      const CombinedExportRequest&, const FilterSnapshot&, const ExportSettings&,
      const ExportProgressSink*) const override {
    throw std::logic_error("not used");
  }
  std::vector<ExportDeliveryResult> runExport(const CombinedExportRequest&,
                                              const std::vector<ExportFormat>&,
                                              const FilterSnapshot&, const ExportSettings&,
                                              const std::optional<ExportDeliveryDestination>&,
                                              const ExportProgressSink*) const override {
    throw std::logic_error("not used");
  }
  ExternalAPIExportResponse testAPIConnection(const ExternalAPIExportDestination&) const override {
    throw std::logic_error("not used");
  }
};

}  // namespace kelvra::testing
