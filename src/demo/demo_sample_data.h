#pragma once

// The fixed tables behind demo mode's screen-time data. App names are
// desktop-file IDs of common Linux applications so that names and icons
// resolve through the app registry like tracked ones.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "store/models.h"

namespace kelvra {

// One generated session; its end is startTime + durationSeconds.
struct DemoUsageSession {
  std::string appName;
  Date startTime{};
  double durationSeconds = 0;
  friend bool operator==(const DemoUsageSession&, const DemoUsageSession&) = default;
};

struct DemoAppTemplate {
  const char* appName;
  int startHour;
  int baseMinutes;
};

struct DemoRecentSession {
  const char* appName;
  double minutes;
};

// Eleven templates; the row number is an input of the generator.
const std::vector<DemoAppTemplate>& demoAppTemplates();
// Ten sessions leading up to the build time of today.
const std::vector<DemoRecentSession>& demoRecentSessions();
// The eleven (app, category) pairs of the demo, in table order. The shell's
// demo environment builds its category map from these.
const std::vector<std::pair<std::string, std::string>>& demoCategoryByApp();
std::map<std::string, std::string> demoCategoryMap();

}  // namespace kelvra
