#pragma once

#include <string>
#include <utility>

#include "base/preferences.h"

namespace kelvra::testing {

// An in-memory preferences store whose file writes fail while `failure` is
// set: values still change in memory, as with a full disk.
class FailingPreferencesStore final : public PreferencesStore {
 public:
  void failWith(std::string reason) { m_failure = std::move(reason); }
  void succeed() { m_failure.clear(); }

 protected:
  std::string persist(const nlohmann::json&) override { return m_failure; }

 private:
  std::string m_failure;
};

}  // namespace kelvra::testing
