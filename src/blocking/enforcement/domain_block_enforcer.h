#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "blocking/block_policy_engine.h"
#include "blocking/block_rule_store.h"
#include "blocking/enforcement/domain_block_helper.h"

namespace kelvra {

class DomainBlockReconciling {
 public:
  virtual ~DomainBlockReconciling() = default;
  virtual DomainBlockHelperApplyResult reconcile(double now) = 0;
};

// Recomputes the whole desired hosts state from the block store on every run
// and hands it to a helper client; keeps nothing between runs.
class DomainBlockEnforcer final : public DomainBlockReconciling {
 public:
  using CompilerClock = std::function<double()>;
  using AdditionalHostnameProvider = std::function<std::vector<std::string>(const std::vector<ActiveBlock>&)>;

  // A null provider means observedSubdomainHostnames over the same store.
  DomainBlockEnforcer(std::shared_ptr<const BlockRuleStore> store, DomainBlockHelperClient& helper,
                      CompilerClock compilerClock, AdditionalHostnameProvider provider = {});

  // Throws the store's, the engine's or the helper's error. A host name that
  // does not normalise is skipped with a warning instead of failing the run.
  DomainBlockHelperApplyResult reconcile(double now) override;

  static bool isWholeSiteDomainBlock(const ActiveBlock& block);
  static std::vector<std::string> observedSubdomainHostnames(const BlockRuleStore& store,
                                                             const std::vector<ActiveBlock>& blocks);

 private:
  std::shared_ptr<const BlockRuleStore> m_store;
  BlockPolicyEngine m_engine;
  DomainBlockHelperClient& m_helper;
  CompilerClock m_compilerClock;
  AdditionalHostnameProvider m_provider;
};

}  // namespace kelvra
