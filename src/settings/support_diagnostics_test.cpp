#include "settings/support_diagnostics.h"

#include <gtest/gtest.h>

namespace kelvra::settings {
namespace {

TEST(SupportDiagnosticsTest, BodyLinesAndFallbacks) {
  SupportDiagnostics diagnostics;
  diagnostics.osVersion = "Debian GNU/Linux 12 (bookworm)";
  diagnostics.deviceName = "desk";
  diagnostics.deviceModel = "ThinkPad";
  diagnostics.architecture = "x86_64";
  diagnostics.locale = "en_GB";
  EXPECT_EQ(supportDiagnosticsBody(diagnostics),
            "Hi,\n\nI need help with kelvra.\n\nDescribe the issue:\n\n\n---\nSupport metadata\n"
            "App: kelvra Unknown (Build Unknown)\n"
            "App ID: kelvra\n"
            "OS: Debian GNU/Linux 12 (bookworm)\n"
            "Device name: desk\n"
            "Device model: ThinkPad\n"
            "Architecture: x86_64\n"
            "Locale: en_GB");

  diagnostics.version = "0.1.0";
  const std::string body = supportDiagnosticsBody(diagnostics);
  EXPECT_NE(body.find("App: kelvra 0.1.0 (Build Unknown)\n"), std::string::npos);
  EXPECT_NE(body.back(), '\n');

  EXPECT_EQ(versionLine("2.3.1", "87"), "kelvra 2.3.1 (Build 87)");
  EXPECT_EQ(versionLine("0.1.0", ""), "kelvra 0.1.0 (Build Unknown)");
}

TEST(SupportDiagnosticsTest, MailtoEncodesEveryReservedByte) {
  EXPECT_EQ(supportEmailUrl("help+kelvra@example.org", "a b", "x&y=z#1+2\nn\xC3\xA9"),
            "mailto:help%2Bkelvra@example.org?subject=a%20b&body=x%26y%3Dz%231%2B2%0An%C3%A9");
}

}  // namespace
}  // namespace kelvra::settings
