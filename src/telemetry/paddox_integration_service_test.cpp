#include "telemetry/paddox_integration_service.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvra {
namespace {

TEST(PaddoxIntegrationServiceTest, HoldsThePluginFacts) {
  EXPECT_STREQ(PaddoxIntegrationService::pluginID, "local.paddox-telemetry-bridge");
  EXPECT_STREQ(PaddoxIntegrationService::daemonCommand,
               "paddox plugin pane open --plugin local.paddox-telemetry-bridge --entrypoint daemon --placement split");
  // The argument list spells the same command, word for word.
  std::string joined;
  for (const char* argument : PaddoxIntegrationService::daemonArguments) {
    if (!joined.empty()) joined += ' ';
    joined += argument;
  }
  EXPECT_EQ(joined, PaddoxIntegrationService::daemonCommand);
}

}  // namespace
}  // namespace kelvra
