#pragma once

#include <QString>
#include <optional>
#include <set>
#include <string>

#include "base/clock.h"
#include "export/settings/export_settings.h"
#include "export/ui/export_delivery.h"
#include "export/ui/export_form.h"

namespace kelvra {

// One visit's export as the panes edit it: what goes in (Configure), what is
// kept (Filters and the range), where it goes and under which names
// (Destination) and how it runs by itself (Automation). `ExportsViewModel`
// owns it; every pane reads all of it and writes its own part.
struct ExportFormState {
  // Configure.
  ExportMode mode = ExportMode::general;
  ExportFormatSelection formats;
  ExportSectionSelection sectionSelection{generalSections()};

  // Filters and range.
  std::optional<std::string> selectedPresetId;
  std::set<std::string> selectedApps;
  std::set<std::string> selectedCategories;
  std::optional<Date> customStartDate;
  std::optional<Date> customEndDate;

  // Destination.
  ExportDeliveryKind deliveryKind = ExportDeliveryKind::localFolder;
  std::optional<std::string> exportDirectory;
  ExternalAPIExportDestination apiDestination;
  QString exportFilenameTemplate;
  QString autoExportFilenameTemplate;

  // Automation.
  int scheduleHour = 8;
  int scheduleMinute = 0;
  RelativeDateRange scheduleRange = RelativeDateRange::yesterday;
  bool isFormattedAutoExportEnabled = false;
};

}  // namespace kelvra
