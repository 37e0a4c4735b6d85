#pragma once

#include <memory>

#include "platform/front_window/front_window_source.h"

namespace kelvra::platform {

// One front-window source for several listeners (the tracker and app
// blocks), so a session has one compositor connection, one KWin script and
// one extension subscription. Each view is a source of its own with its own
// listener; the shared source lives until the last view is gone. Main thread.
class SharedFrontWindowSource {
 public:
  explicit SharedFrontWindowSource(std::unique_ptr<FrontWindowSource> source);
  ~SharedFrontWindowSource();

  std::unique_ptr<FrontWindowSource> makeView();
  FrontWindowSource& source();

  class Hub;

 private:
  std::shared_ptr<Hub> m_hub;
};

}  // namespace kelvra::platform
