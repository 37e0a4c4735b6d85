#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "blocking/enforcement/app_block_enforcer.h"

namespace kelvra {

// The front application as the desktop reports it.
struct FrontApplication {
  std::optional<std::string> identifier;  // desktop-file id or WM_CLASS
  std::optional<std::string> name;
  std::optional<std::int32_t> processIdentifier;
  // Without a desktop entry: WM_CLASS instance and class.
  std::vector<std::string> windowClassNames;
};

// Narrow view of the desktop's front-application events. Handlers are
// called on the main thread.
class FrontApplicationSource {
 public:
  using Handler = std::function<void(const FrontApplication&)>;
  virtual ~FrontApplicationSource() = default;
  virtual std::optional<FrontApplication> currentFrontApplication() const = 0;
  virtual std::uint64_t subscribe(Handler handler) = 0;
  virtual void unsubscribe(std::uint64_t token) = 0;
};

class FakeFrontApplicationSource final : public FrontApplicationSource {
 public:
  std::optional<FrontApplication> front;
  std::optional<FrontApplication> currentFrontApplication() const override { return front; }
  std::uint64_t subscribe(Handler handler) override;
  void unsubscribe(std::uint64_t token) override;
  void activate(const FrontApplication& app);
  int subscriberCount() const { return m_handler ? 1 : 0; }

 private:
  Handler m_handler;
  std::uint64_t m_token = 0;
};

// Turns every activation into one evaluation by the enforcer.
class AppBlockActivationWatcher {
 public:
  AppBlockActivationWatcher(FrontApplicationSource& source, AppBlockEnforcer& enforcer)
      : m_source(source), m_enforcer(enforcer) {}
  ~AppBlockActivationWatcher() { stop(); }

  void start();
  void stop();
  bool isStarted() const { return m_token.has_value(); }
  void handleActivation(const FrontApplication& app);
  // Evaluates the application in front again (once the rules are known).
  void reevaluateFrontApplication();

 private:
  FrontApplicationSource& m_source;
  AppBlockEnforcer& m_enforcer;
  std::optional<std::uint64_t> m_token;
};

// The two texts of the block notice.
struct AppBlockNoticeTexts {
  std::string message;
  std::string detail;
};
// `actionPerformed` is the action's outcome once known: a hide or quit
// request that did not succeed is reported as such. `place` says where a
// hidden app went when that is not plain minimising.
AppBlockNoticeTexts appBlockNoticeTexts(const AppBlockCandidate& app, const AppBlockMatch& match,
                                        double blockedUntil, AppBlockEnforcementAction action,
                                        double now,
                                        const std::function<std::string(double)>& shortTime,
                                        std::optional<bool> actionPerformed = std::nullopt,
                                        AppBlockHidePlace place = AppBlockHidePlace::minimized);
// "2m 5s", "42s": whole seconds rounded up, never negative.
std::string appBlockCountdownText(double remainingSeconds);

}  // namespace kelvra
