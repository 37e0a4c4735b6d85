#pragma once

#include <string>
#include <vector>

#include "store/local_calendar.h"
#include "telemetry/paddox_telemetry_serving.h"

namespace kelvra {

// The demo's coding telemetry: four repositories under ~/Projects with focus
// intervals over the last 14 days, from a fixed table anchored to `now`. The
// dashboard clips them to the range as the store does; an import reads one
// line and stores nothing. Touches no file.
class DemoPaddoxTelemetryService final : public PaddoxTelemetryServing {
 public:
  struct Interval {
    std::string repoRoot;
    Date start;
    Date end;
  };

  DemoPaddoxTelemetryService(Date now, LocalCalendar calendar, std::string home);

  PaddoxTelemetryStatus status(bool isEnabled) override;
  PaddoxTelemetryImportResult importNewEvents() override;
  PaddoxTelemetryDashboardData dashboardData(const FilterSnapshot& filters) override;
  std::filesystem::path eventsFilePath() const override;

  const std::vector<Interval>& intervals() const { return m_intervals; }

 private:
  Date m_now;
  LocalCalendar m_calendar;
  std::string m_home;
  std::vector<Interval> m_intervals;
};

}  // namespace kelvra
