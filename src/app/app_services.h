#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kelvra {

// The background services and launch jobs of the application, started once in
// a fixed order and stopped in their own order. The composition root fills
// the table; each row says when it applies and what to log when it throws.
class AppServices {
 public:
  struct StartStep {
    std::string name;
    std::function<void()> run;
    // Checked at start time; no condition means always.
    std::function<bool()> condition;
    // Prefix of the log line when `run` throws, e.g. "Failed to synchronize
    // blocking rules on launch: ". Empty: the error is logged with the name.
    std::string failurePrefix;
  };
  struct StopStep {
    std::string name;
    std::function<void()> run;
  };

  void addStartStep(StartStep step) { m_startSteps.push_back(std::move(step)); }
  void addStopStep(StopStep step) { m_stopSteps.push_back(std::move(step)); }

  // Runs every start step once, inside the background scope "app-services".
  // Returns false (and does nothing) when the services already run.
  bool startIfNeeded();
  // Runs every stop step; does nothing when the services do not run.
  void stop();
  bool isStarted() const { return m_started; }

  std::vector<std::string> startStepNames() const;

 private:
  std::vector<StartStep> m_startSteps;
  std::vector<StopStep> m_stopSteps;
  bool m_started = false;
};

}  // namespace kelvra
