#pragma once

// Test doubles of the blocking screen: an in-memory rule store that records
// every call and can fail or wait on any of them, and a helper-status
// provider with a settable answer. Header-only; tests only.

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "blocking/blocking_rule_storing.h"
#include "blocking/enforcement/blocking_helper_status_provider.h"

namespace kelvra::testing {

class RecordingBlockingRuleStore final : public BlockingRuleStoring {
 public:
  // Called with the call's name ("fetchRules", "upsertState:example.com")
  // before it runs, outside the store's lock: may throw or wait.
  std::function<void(const std::string& call)> beforeCall;

  void seed(std::vector<BlockRule> rules, std::vector<BlockState> states) {
    std::lock_guard lock(m_mutex);
    m_rules = std::move(rules);
    m_states = std::move(states);
  }
  std::vector<std::string> calls() const {
    std::lock_guard lock(m_mutex);
    return m_calls;
  }
  // The calls that wrote something.
  std::vector<std::string> writes() const {
    std::vector<std::string> out;
    for (const auto& call : calls()) {
      if (call.rfind("fetch", 0) != 0) out.push_back(call);
    }
    return out;
  }
  void clearCalls() {
    std::lock_guard lock(m_mutex);
    m_calls.clear();
  }
  std::vector<BlockRule> storedRules() const {
    std::lock_guard lock(m_mutex);
    return m_rules;
  }
  std::vector<BlockState> storedStates() const {
    std::lock_guard lock(m_mutex);
    return m_states;
  }

  std::vector<BlockRule> fetchRules(bool includeDisabled) override {
    record("fetchRules");
    std::lock_guard lock(m_mutex);
    std::vector<BlockRule> out;
    std::copy_if(m_rules.begin(), m_rules.end(), std::back_inserter(out),
                 [&](const BlockRule& rule) { return includeDisabled || rule.enabled; });
    return out;
  }
  std::vector<BlockState> fetchStates() override {
    record("fetchStates");
    std::lock_guard lock(m_mutex);
    return m_states;
  }
  void upsertRule(const BlockRule& rule) override {
    record("upsertRule:" + rule.target.value);
    std::lock_guard lock(m_mutex);
    const auto same = std::find_if(m_rules.begin(), m_rules.end(),
                                   [&](const BlockRule& r) { return r.id == rule.id; });
    if (same != m_rules.end()) {
      *same = rule;
    } else {
      m_rules.push_back(rule);
    }
  }
  void deleteRule(const BlockUuid& id, bool clearState) override {
    std::string value;
    {
      std::lock_guard lock(m_mutex);
      const auto found = std::find_if(m_rules.begin(), m_rules.end(),
                                      [&](const BlockRule& r) { return r.id == id; });
      if (found != m_rules.end()) value = found->target.value;
    }
    record("deleteRule:" + value);
    std::lock_guard lock(m_mutex);
    const auto found = std::find_if(m_rules.begin(), m_rules.end(),
                                    [&](const BlockRule& r) { return r.id == id; });
    if (found == m_rules.end()) return;
    const BlockTarget target = found->target;
    m_rules.erase(found);
    if (clearState)
      std::erase_if(m_states, [&](const BlockState& s) { return s.target == target; });
  }
  void deleteState(const BlockTarget& target) override {
    record("deleteState:" + target.value);
    std::lock_guard lock(m_mutex);
    std::erase_if(m_states, [&](const BlockState& s) { return s.target == target; });
  }
  void upsertState(const BlockState& state) override {
    record("upsertState:" + state.target.value);
    std::lock_guard lock(m_mutex);
    const auto same = std::find_if(m_states.begin(), m_states.end(),
                                   [&](const BlockState& s) { return s.target == state.target; });
    if (same != m_states.end()) {
      *same = state;
    } else {
      m_states.push_back(state);
    }
  }

 private:
  void record(const std::string& call) {
    {
      std::lock_guard lock(m_mutex);
      m_calls.push_back(call);
    }
    if (beforeCall) beforeCall(call);
  }

  mutable std::mutex m_mutex;
  std::vector<BlockRule> m_rules;
  std::vector<BlockState> m_states;
  std::vector<std::string> m_calls;
};

class SettableHelperStatusProvider final : public BlockingHelperStatusProviding {
 public:
  DomainBlockHelperStatus helperStatus() override {
    std::lock_guard lock(m_mutex);
    ++m_calls;
    return m_status;
  }
  void set(DomainBlockHelperStatus status) {
    std::lock_guard lock(m_mutex);
    m_status = std::move(status);
  }
  int calls() const {
    std::lock_guard lock(m_mutex);
    return m_calls;
  }

 private:
  mutable std::mutex m_mutex;
  DomainBlockHelperStatus m_status = DomainBlockHelperStatus::unavailable();
  int m_calls = 0;
};

}  // namespace kelvra::testing
