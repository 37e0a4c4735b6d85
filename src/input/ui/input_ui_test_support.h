#pragma once

#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <stdexcept>

#include "input/input_tracking_controlling.h"
#include "store/empty_screen_time_data_service.h"
#include "store/screen_time_data_error.h"
#include "tests/support/event_waits.h"
#include "tests/support/gate.h"
#include "ui/screen/fake/fake_screen_filter.h"
#include "ui/screen/screen_context.h"

// Readable failures for texts.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace kelvra::testing {

// The input answers a test sets, counted per query; a query can be held at
// a gate, and can fail.
class FakeInputData final : public EmptyScreenTimeDataService {
 public:
  struct Answers {
    std::vector<int> screens;
    std::vector<std::string> apps;
    std::vector<CursorHeatmapBin> bins;
    std::vector<ClickLocation> clicks;
    std::vector<TypedWordRow> words;
    std::vector<TypedKeyRow> keys;
    std::vector<IntensityPoint> intensity;
    bool fails = false;
  };

  void set(Answers answers) {
    std::lock_guard lock(m_mutex);
    m_answers = std::move(answers);
  }
  // Queries made from now on wait at `gate` (none: they answer at once).
  // A query answers with what was set when it was made.
  void holdAt(std::shared_ptr<Gate> gate) {
    std::lock_guard lock(m_mutex);
    m_gate = std::move(gate);
  }
  int calls(const std::string& query) const {
    std::lock_guard lock(m_mutex);
    int n = 0;
    for (const auto& call : m_calls) n += call == query;
    return n;
  }
  std::vector<std::string> callLog() const {
    std::lock_guard lock(m_mutex);
    return m_calls;
  }
  std::optional<std::string> lastBundle() const {
    std::lock_guard lock(m_mutex);
    return m_lastBundle;
  }
  bool lastHourly() const { return m_lastHourly; }
  Date lastIntensityEnd() const {
    std::lock_guard lock(m_mutex);
    return m_lastIntensityEnd;
  }

  std::vector<CursorHeatmapBin> fetchCursorHeatmapBins(
      Date, Date, std::optional<int>, const std::optional<std::string>& bundle) override {
    {
      std::lock_guard lock(m_mutex);
      m_lastBundle = bundle;
    }
    return answer("bins").bins;
  }
  std::vector<TypedWordRow> fetchTopTypedWords(Date, Date, const std::optional<std::string>&,
                                               int) override {
    return answer("words").words;
  }
  std::vector<TypedKeyRow> fetchTopKeyCodes(Date, Date, int) override {
    return answer("keys").keys;
  }
  std::vector<IntensityPoint> fetchTypingIntensity(Date, Date to, bool hourly) override {
    m_lastHourly = hourly;
    {
      std::lock_guard lock(m_mutex);
      m_lastIntensityEnd = to;
    }
    return answer("intensity").intensity;
  }
  std::vector<int> fetchInputScreenIDs(Date, Date) override { return answer("screens").screens; }
  std::vector<std::string> fetchInputBundleIDs(Date, Date) override { return answer("apps").apps; }
  std::vector<ClickLocation> fetchClickLocations(Date, Date, std::optional<int>,
                                                 const std::optional<std::string>&, int) override {
    return answer("clicks").clicks;
  }

 private:
  Answers answer(const std::string& query) {
    std::shared_ptr<Gate> gate;
    Answers answers;
    {
      std::lock_guard lock(m_mutex);
      m_calls.push_back(query);
      answers = m_answers;
      gate = m_gate;
    }
    if (gate) gate->wait();
    if (answers.fails)
      throw ScreenTimeDataError::sqlite("/data/input-tracking.db", "database is locked");
    return answers;
  }

  mutable std::mutex m_mutex;
  Answers m_answers;
  std::shared_ptr<Gate> m_gate;
  std::vector<std::string> m_calls;
  std::optional<std::string> m_lastBundle;
  std::atomic<bool> m_lastHourly{false};
  Date m_lastIntensityEnd{};
};

// A screen context over in-memory preferences, a fake filter, and the
// environment a test builds.
struct ScreenWorld {
  ScreenWorld() {
    ScreenContext::Dependencies dependencies;
    dependencies.currentEnvironment = [this] { return environment; };
    dependencies.filter = &filter;
    dependencies.preferences = preferences;
    context = std::make_unique<ScreenContext>(std::move(dependencies));
    environment.mode = AppMode::live;
    environment.dataService = data;
  }

  std::shared_ptr<PreferencesStore> preferences = std::make_shared<InMemoryPreferencesStore>();
  std::shared_ptr<FakeInputData> data = std::make_shared<FakeInputData>();
  FakeScreenFilter filter;
  ScreenEnvironment environment;
  std::unique_ptr<ScreenContext> context;
};

}  // namespace kelvra::testing
