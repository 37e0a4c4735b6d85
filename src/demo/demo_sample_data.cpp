#include "demo/demo_sample_data.h"

namespace kelvra {

const std::vector<DemoAppTemplate>& demoAppTemplates() {
  // The hours are deliberately not ascending (music at 17, the viewer at 19).
  static const std::vector<DemoAppTemplate> templates = {
      {"org.gnome.Terminal", 9, 72},  {"firefox-esr", 10, 34},
      {"thunderbird", 11, 48},        {"org.gnome.Fractal", 13, 26},
      {"org.gnome.Gnote", 14, 52},    {"org.gnome.Calendar", 15, 31},
      {"org.gnome.Todo", 16, 24},     {"org.gnome.Evince", 19, 38},
      {"org.gnome.Shotwell", 20, 12}, {"org.gnome.Rhythmbox3", 17, 22},
      {"org.gnome.Nautilus", 21, 18},
  };
  return templates;
}

const std::vector<DemoRecentSession>& demoRecentSessions() {
  static const std::vector<DemoRecentSession> sessions = {
      {"org.gnome.Terminal", 48},   {"firefox-esr", 18},     {"thunderbird", 31},
      {"org.gnome.Fractal", 12},    {"org.gnome.Gnote", 36}, {"org.gnome.Calendar", 20},
      {"org.gnome.Todo", 24},       {"org.gnome.Evince", 8}, {"org.gnome.Shotwell", 22},
      {"org.gnome.Rhythmbox3", 16},
  };
  return sessions;
}

const std::vector<std::pair<std::string, std::string>>& demoCategoryByApp() {
  static const std::vector<std::pair<std::string, std::string>> table = {
      {"org.gnome.Terminal", "Development"}, {"firefox-esr", "Research"},
      {"thunderbird", "Communication"},      {"org.gnome.Fractal", "Communication"},
      {"org.gnome.Gnote", "Planning"},       {"org.gnome.Calendar", "Planning"},
      {"org.gnome.Todo", "Planning"},        {"org.gnome.Evince", "Productivity"},
      {"org.gnome.Shotwell", "Creative"},    {"org.gnome.Rhythmbox3", "Entertainment"},
      {"org.gnome.Nautilus", "System"},
  };
  return table;
}

std::map<std::string, std::string> demoCategoryMap() {
  const auto& table = demoCategoryByApp();
  return {table.begin(), table.end()};
}

}  // namespace kelvra
