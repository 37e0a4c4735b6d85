#include "settings/ui/support_model.h"

#include <gtest/gtest.h>

#include <QUrlQuery>

#include "settings/ui/settings_ui_test_support.h"

namespace kelvra::settings {
namespace {

using testing::TestWorld;

SupportModel::Dependencies dependencies(std::string invite, std::string email,
                                        std::string deviceName) {
  SupportModel::Dependencies dependencies;
  dependencies.communityInviteUrl = std::move(invite);
  dependencies.supportEmail = std::move(email);
  dependencies.diagnostics = [deviceName] {
    SupportDiagnostics diagnostics;
    diagnostics.version = "0.1.0";
    diagnostics.osVersion = "Debian GNU/Linux 12 (bookworm)";
    diagnostics.deviceName = deviceName;
    diagnostics.deviceModel = "X1";
    diagnostics.architecture = "x86_64";
    diagnostics.locale = "de_DE";
    return diagnostics;
  };
  return dependencies;
}

TEST(SupportModelTest, TheDraftReachesTheMailProgramByteForByte) {
  TestWorld world;
  const std::string name = "Zoë's desk & lab = #1 + \"two\"\nsecond line";
  SupportModel model(
      dependencies("https://chat.example.org/invite/abc", "help+kelvra@example.org", name));
  model.setContext(world.context.get());
  model.openSupportEmail();
  ASSERT_EQ(world.urlOpener->opened.size(), 1u);
  const QUrl url = world.urlOpener->opened[0];
  EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
  EXPECT_EQ(url.path(QUrl::FullyDecoded), QStringLiteral("help+kelvra@example.org"));
  const QUrlQuery query(url);
  EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
            QStringLiteral("kelvra support request"));
  const QString body = query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded);
  const std::string expected =
      "Hi,\n\nI need help with kelvra.\n\nDescribe the issue:\n\n\n---\nSupport metadata\n"
      "App: kelvra 0.1.0 (Build Unknown)\nApp ID: kelvra\nOS: Debian GNU/Linux 12 (bookworm)\n"
      "Device name: " +
      name + "\nDevice model: X1\nArchitecture: x86_64\nLocale: de_DE";
  EXPECT_EQ(body.toStdString(), expected);
  EXPECT_EQ(query.queryItems().size(), 2);  // "&" and "=" in values split nothing
  EXPECT_TRUE(model.resultText().isEmpty());
  EXPECT_TRUE(world.clipboard->copies.empty());
}

TEST(SupportModelTest, ADraftThatDoesNotOpenLandsOnTheClipboard) {
  TestWorld world;
  world.urlOpener->openFails = true;
  SupportModel model(dependencies({}, "help@example.org", "desk"));
  model.setContext(world.context.get());
  model.openSupportEmail();
  ASSERT_EQ(world.clipboard->copies.size(), 1u);
  EXPECT_TRUE(world.clipboard->copies[0].startsWith(
      QStringLiteral("To: help@example.org\nSubject: kelvra support request\n\nHi,\n")));
  EXPECT_TRUE(world.clipboard->copies[0].endsWith(QStringLiteral("Locale: de_DE")));
  EXPECT_FALSE(model.resultText().isEmpty());

  model.copyDiagnostics();
  EXPECT_EQ(world.clipboard->copies.size(), 2u);
  EXPECT_EQ(world.clipboard->copies[1], world.clipboard->copies[0]);
}

TEST(SupportModelTest, TilesFollowTheBuildSettings) {
  TestWorld world;
  SupportModel none(dependencies({}, {}, "desk"));
  EXPECT_FALSE(none.showsCommunityInvite());
  EXPECT_FALSE(none.showsEmailSupport());
  EXPECT_EQ(none.noContactText(), QStringLiteral("This build has no support contact configured."));
  none.setContext(world.context.get());
  none.openCommunityInvite();
  none.openSupportEmail();
  EXPECT_TRUE(world.urlOpener->requests.empty());

  // Only an https invitation is offered.
  EXPECT_FALSE(
      SupportModel(dependencies("http://chat.example.org/x", {}, "")).showsCommunityInvite());
  EXPECT_FALSE(SupportModel(dependencies("javascript:alert(1)", {}, "")).showsCommunityInvite());
  SupportModel invite(dependencies("https://chat.example.org/x", {}, ""));
  EXPECT_TRUE(invite.showsCommunityInvite());
  EXPECT_TRUE(invite.noContactText().isEmpty());
  EXPECT_TRUE(invite.footerText().isEmpty());
  invite.setContext(world.context.get());
  invite.openCommunityInvite();
  ASSERT_EQ(world.urlOpener->opened.size(), 1u);
  EXPECT_EQ(world.urlOpener->opened[0].toString(), QStringLiteral("https://chat.example.org/x"));
}

}  // namespace
}  // namespace kelvra::settings
