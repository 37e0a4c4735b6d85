#include "app/community_invite.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace kelvra {
namespace {

using namespace std::chrono_literals;

struct Fixture {
  explicit Fixture(std::string url = "https://chat.example.org/invite/kelvra") {
    CommunityInvite::Dependencies dependencies;
    dependencies.preferences = preferences;
    dependencies.inviteUrl = std::move(url);
    dependencies.open = [this](const QUrl& opened) { this->opened.push_back(opened); };
    dependencies.delay = 30ms;
    invite = std::make_unique<CommunityInvite>(std::move(dependencies));
  }
  // Long enough for the delayed showing, had it been queued.
  bool shownAfterTheDelay() {
    QTest::qWait(120);
    return invite->isShown();
  }
  std::shared_ptr<InMemoryPreferencesStore> preferences = std::make_shared<InMemoryPreferencesStore>();
  std::vector<QUrl> opened;
  std::unique_ptr<CommunityInvite> invite;
};

TEST(CommunityInviteTest, ComesUpAfterTheDelayInTheDemoOrOnceOnboardingIsDone) {
  Fixture f;
  f.invite->viewAppeared(false);  // live, onboarding not complete: nothing queued
  EXPECT_FALSE(f.shownAfterTheDelay());

  f.invite->viewAppeared(true);  // the demo needs no onboarding
  EXPECT_FALSE(f.invite->isShown()) << "not before the delay";
  EXPECT_TRUE(f.shownAfterTheDelay());

  Fixture live;
  live.invite->viewAppeared(false);
  QSignalSpy changes(live.invite.get(), &CommunityInvite::shownChanged);
  live.preferences->setBool("hasCompletedMacOnboarding", true);
  live.preferences->setBool("hasCompletedMacOnboarding", true);  // a second trigger queues nothing more
  EXPECT_TRUE(live.shownAfterTheDelay());
  EXPECT_EQ(changes.count(), 1);
}

TEST(CommunityInviteTest, AnAnswerIsFinalAcrossViewsAndLaunches) {
  Fixture f;
  f.invite->viewAppeared(true);
  ASSERT_TRUE(f.shownAfterTheDelay());
  f.invite->join();
  EXPECT_FALSE(f.invite->isShown());
  EXPECT_TRUE(f.invite->isAnimated());
  EXPECT_EQ(f.opened, (std::vector<QUrl>{QUrl(QStringLiteral("https://chat.example.org/invite/kelvra"))}));
  EXPECT_EQ(f.preferences->boolValue(CommunityInvite::kDismissedKey), true);
  f.invite->viewAppeared(false);
  f.invite->viewAppeared(true);
  EXPECT_FALSE(f.shownAfterTheDelay());

  // Closed: the same without opening; and a dismissal made elsewhere takes
  // the card away at once.
  Fixture closed;
  closed.invite->viewAppeared(true);
  ASSERT_TRUE(closed.shownAfterTheDelay());
  closed.invite->close();
  EXPECT_TRUE(closed.opened.empty());
  EXPECT_EQ(closed.preferences->boolValue(CommunityInvite::kDismissedKey), true);

  Fixture elsewhere;
  elsewhere.invite->viewAppeared(true);
  ASSERT_TRUE(elsewhere.shownAfterTheDelay());
  elsewhere.preferences->setBool(CommunityInvite::kDismissedKey, true);
  EXPECT_FALSE(elsewhere.invite->isShown());
  EXPECT_FALSE(elsewhere.invite->isAnimated());
}

TEST(CommunityInviteTest, NoInvitationWithoutAnHttpsAddress) {
  for (const char* url : {"", "http://chat.example.org/x", "https://", "javascript:alert(1)"}) {
    Fixture f(url);
    f.invite->viewAppeared(true);
    EXPECT_FALSE(f.shownAfterTheDelay()) << url;
  }
}

}  // namespace
}  // namespace kelvra
