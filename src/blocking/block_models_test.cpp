#include "blocking/block_models.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace kelvra {
namespace {

TEST(BlockModels, AppAndCategoryTargets) {
  auto app = BlockTarget::normalizedValue("com.Apple.Safari", BlockTargetType::app);
  EXPECT_EQ(app.value, "com.apple.safari");
  EXPECT_EQ(app.suggestedDisplayName, "com.Apple.Safari");
  EXPECT_EQ(BlockTarget::normalizedValue(" Safari ", BlockTargetType::app).value, "Safari");

  auto category = BlockTarget::normalizedValue(" \tSocial  \t Media\n", BlockTargetType::category);
  EXPECT_EQ(category.value, "social media");
  EXPECT_EQ(category.suggestedDisplayName, "Social Media");
  EXPECT_EQ(BlockTarget::normalizedValue("ÉCOLE", BlockTargetType::category).value, "école");

  for (auto type : {BlockTargetType::app, BlockTargetType::category}) {
    try {
      BlockTarget::normalizedValue("  \n", type);
      FAIL();
    } catch (const BlockRuleValidationError& error) {
      EXPECT_EQ(error, BlockRuleValidationError::emptyTarget(type));
      EXPECT_EQ(error.errorDescription(),
                "A blocking target for " + std::string(label(type)) + " cannot be empty.");
    }
  }
}

TEST(BlockModels, MakeTakesTrimmedDisplayNameOrSuggested) {
  EXPECT_EQ(
      BlockTarget::make(BlockTargetType::app, "Com.X.Y", std::string("  Editor ")).displayName,
      "Editor");
  EXPECT_EQ(BlockTarget::make(BlockTargetType::app, "Com.X.Y", std::string("  ")).displayName,
            "Com.X.Y");
  EXPECT_EQ(BlockTarget::make(BlockTargetType::domain, "Example.com").displayName, std::nullopt);
}

TEST(BlockModels, TargetIdentityIgnoresDisplayName) {
  BlockTarget a{BlockTargetType::domain, "example.com", "A"};
  BlockTarget b{BlockTargetType::domain, "example.com", "B"};
  EXPECT_EQ(a, b);
  EXPECT_EQ(BlockTargetHash{}(a), BlockTargetHash{}(b));
  EXPECT_NE(a, (BlockTarget{BlockTargetType::app, "example.com", "A"}));
  std::unordered_set<BlockTarget, BlockTargetHash> set{a, b};
  EXPECT_EQ(set.size(), 1u);
}

TEST(BlockModels, PolicyValidationReportsFirstFailingCheck) {
  struct Case {
    const char* name;
    BlockPolicy policy;
    const char* message;  // nullptr: valid
  };
  auto with = [](auto change) {
    BlockPolicy policy;
    change(policy);
    return policy;
  };
  const Case cases[] = {
      {"default", BlockPolicy::defaultPolicy(), nullptr},
      {"base 0 and multiplier 0.5", with([](BlockPolicy& p) {
         p.baseDurationSeconds = 0;
         p.multiplier = 0.5;
       }),
       "Base block duration must be greater than zero."},
      {"NaN base", with([](BlockPolicy& p) { p.baseDurationSeconds = std::nan(""); }),
       "Base block duration must be greater than zero."},
      {"multiplier 0.5", with([](BlockPolicy& p) { p.multiplier = 0.5; }),
       "Block multiplier must be at least 1.0."},
      {"max below base", with([](BlockPolicy& p) { p.maxDurationSeconds = 30; }),
       "Maximum block duration must be at least the base duration."},
      {"grace -1", with([](BlockPolicy& p) { p.gracePeriodSeconds = -1; }),
       "Grace period and minimum session duration cannot be negative."},
      {"minimum -1", with([](BlockPolicy& p) { p.minimumSessionSeconds = -1; }),
       "Grace period and minimum session duration cannot be negative."},
      {"reset without interval",
       with([](BlockPolicy& p) { p.decayBehavior = BlockDecayBehavior::resetAfterIdle; }),
       "Decay interval must be greater than zero when decay is enabled."},
      {"step with interval 0", with([](BlockPolicy& p) {
         p.decayBehavior = BlockDecayBehavior::stepDownAfterIdle;
         p.decayIntervalSeconds = 0;
       }),
       "Decay interval must be greater than zero when decay is enabled."},
      {"none with interval -5", with([](BlockPolicy& p) { p.decayIntervalSeconds = -5; }), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.message) {
      EXPECT_NO_THROW(c.policy.validate());
      continue;
    }
    try {
      c.policy.validate();
      ADD_FAILURE() << "passed";
    } catch (const BlockRuleValidationError& error) {
      EXPECT_EQ(error, BlockRuleValidationError::invalidPolicy(c.message));
    }
  }
}

TEST(BlockModels, IndefiniteBlockEnd) {
  EXPECT_TRUE(isIndefiniteBlockEnd(indefiniteBlockEndDate));
  EXPECT_TRUE(isIndefiniteBlockEnd(indefiniteBlockEndDate - 1));
  EXPECT_FALSE(isIndefiniteBlockEnd(indefiniteBlockEndDate - 2));
  EXPECT_FALSE(isIndefiniteBlockEnd(std::nullopt));
}

TEST(BlockModels, RawValuesRoundTripExactly) {
  EXPECT_EQ(blockAuditEventKindFromRaw("blockExpired"), BlockAuditEventKind::blockExpired);
  EXPECT_EQ(blockAuditEventKindFromRaw("BlockExpired"), std::nullopt);
  EXPECT_EQ(blockEnforcementModeFromRaw("domainNetwork"), BlockEnforcementMode::domainNetwork);
  EXPECT_EQ(blockTargetTypeFromRaw("category"), BlockTargetType::category);
  EXPECT_EQ(blockDecayBehaviorFromRaw("stepDownAfterIdle"), BlockDecayBehavior::stepDownAfterIdle);
}

TEST(BlockModels, JsonFormsRoundTripAndRejectMissingKeys) {
  BlockPolicy policy;
  policy.decayBehavior = BlockDecayBehavior::resetAfterIdle;
  policy.decayIntervalSeconds = 3600;
  EXPECT_EQ(blockPolicyFromJson(toJson(policy)), policy);
  EXPECT_FALSE(toJson(BlockPolicy::defaultPolicy()).contains("decayIntervalSeconds"));
  EXPECT_EQ(toJson(BlockPolicy::defaultPolicy()).dump(),
            R"({"baseDurationSeconds":60.0,"decayBehavior":"none","gracePeriodSeconds":0.0,)"
            R"("maxDurationSeconds":14400.0,"minimumSessionSeconds":0.0,"multiplier":2.0})");

  BlockRule rule{BlockUuid::random(),
                 {BlockTargetType::app, "com.x.y", "X"},
                 policy,
                 false,
                 BlockEnforcementMode::appFocus,
                 -3,
                 10.5,
                 20.25};
  EXPECT_EQ(blockRuleFromJson(toJson(rule)), rule);
  BlockState state{{BlockTargetType::domain, "example.com", std::nullopt},
                   rule.id,
                   4,
                   99.0,
                   std::nullopt,
                   5.0,
                   6.0};
  EXPECT_EQ(blockStateFromJson(toJson(state)), state);
  BlockAuditEvent event{BlockUuid::random(), 7.0,          BlockAuditEventKind::blockStarted,
                        state.target,        std::nullopt, "m",
                        {{"a", "1"}}};
  EXPECT_EQ(blockAuditEventFromJson(toJson(event)), event);

  auto json = toJson(policy);
  json.erase("multiplier");
  EXPECT_ANY_THROW(blockPolicyFromJson(json));
  json = toJson(policy);
  json["multiplier"] = "2";
  EXPECT_ANY_THROW(blockPolicyFromJson(json));
  json = toJson(policy);
  json["decayBehavior"] = "sometimes";
  EXPECT_ANY_THROW(blockPolicyFromJson(json));
  json = toJson(policy);
  json["unknown"] = 1;
  EXPECT_EQ(blockPolicyFromJson(json), policy);
}

TEST(BlockModels, UuidTextRoundTrip) {
  const auto id = BlockUuid::random();
  const auto text = id.text();
  EXPECT_EQ(text.size(), 36u);
  EXPECT_EQ(text, [&] {
    std::string upper = text;
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
  }());
  EXPECT_EQ(BlockUuid::parse(text), id);
  EXPECT_FALSE(BlockUuid::parse("not-a-uuid"));
  EXPECT_FALSE(BlockUuid::parse("00000000-0000-0000-0000-00000000000G"));
  EXPECT_FALSE(BlockUuid::parse("000000000-000-0000-0000-000000000000"));
}

}  // namespace
}  // namespace kelvra
