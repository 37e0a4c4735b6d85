#include <gtest/gtest.h>

#include "platform/desktop/fake/fake_clipboard.h"
#include "platform/desktop/fake/fake_file_revealer.h"
#include "platform/desktop/fake/fake_folder_chooser.h"
#include "platform/desktop/fake/fake_url_opener.h"

namespace kelvra::platform {
namespace {

// The fakes answer as the Linux pieces would, so screen tests see refusals
// and waiting dialogs as in the running application.
TEST(DesktopFakesTest, UrlOpenerRefusesWhatTheRuleRefuses) {
  FakeUrlOpener opener;
  EXPECT_EQ(opener.open(QUrl(QStringLiteral("https://example.com"))), UrlOpenResult::opened);
  EXPECT_EQ(opener.open(QUrl(QStringLiteral("file:///etc/passwd"))),
            UrlOpenResult::unsupportedScheme);
  opener.openFails = true;
  EXPECT_EQ(opener.open(QUrl(QStringLiteral("mailto:a@example.com"))), UrlOpenResult::failed);
  EXPECT_EQ(opener.requests.size(), 3u);
  ASSERT_EQ(opener.opened.size(), 1u);
  EXPECT_EQ(opener.opened.front(), QUrl(QStringLiteral("https://example.com")));
}

TEST(DesktopFakesTest, FolderChooserWaitsUntilFinishedOrAnswersAtOnce) {
  FakeFolderChooser chooser;
  std::vector<FolderChoiceStatus> answers;
  const auto record = [&answers](const FolderChoice& choice) { answers.push_back(choice.status); };
  chooser.chooseFolder({QStringLiteral("Export Folder"), {}, {}}, record);
  chooser.chooseFolder({QStringLiteral("Second"), {}, {}}, record);
  EXPECT_TRUE(answers.empty());
  EXPECT_EQ(chooser.waitingCount(), 2u);
  EXPECT_TRUE(chooser.finish({FolderChoiceStatus::cancelled, {}, {}}));
  EXPECT_TRUE(chooser.finish({FolderChoiceStatus::chosen, QStringLiteral("/tmp"), {}}));
  EXPECT_FALSE(chooser.finish({FolderChoiceStatus::chosen, QStringLiteral("/tmp"), {}}));

  chooser.answer = FolderChoice{FolderChoiceStatus::noPortal, {}, {}};
  chooser.chooseFolder({}, record);
  EXPECT_EQ(answers, (std::vector<FolderChoiceStatus>{FolderChoiceStatus::cancelled,
                                                      FolderChoiceStatus::chosen,
                                                      FolderChoiceStatus::noPortal}));
  ASSERT_EQ(chooser.requests.size(), 3u);
  EXPECT_EQ(chooser.requests.front().title, QStringLiteral("Export Folder"));
}

}  // namespace
}  // namespace kelvra::platform
