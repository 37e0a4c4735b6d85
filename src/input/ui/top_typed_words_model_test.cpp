#include "top_typed_words_model.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QtGlobal>
#include <cstdlib>
#include <mutex>

#include "base/log.h"
#include "input/input_tracking_controlling.h"
#include "input_ui_test_support.h"

namespace kelvra {
namespace {

using testing::FakeInputData;
using Notice = TopTypedWordsModel::Notice;

class WordsTest : public ::testing::Test {
 protected:
  std::unique_ptr<TopTypedWordsModel> startModel(const char* level, const char* mode = "words") {
    auto model = std::make_unique<TopTypedWordsModel>();
    model->setContext(world.context.get());
    model->setKeystrokeLevel(QString::fromLatin1(level));
    model->setMode(QString::fromLatin1(mode));
    model->start();
    return model;
  }
  static std::vector<QString> labels(TopTypedWordsModel& model) {
    std::vector<QString> result;
    for (const auto& row : model.rows()->rows()) result.push_back(row.label);
    return result;
  }

  testing::ScreenWorld world;
};

TEST_F(WordsTest, NoticesFollowModeAndLevel) {
  using Mode = TopTypedWordsModel::Mode;
  struct Case {
    KeystrokeTrackingLevel level;
    Notice words;
    Notice keys;
  };
  const Case cases[] = {
      {KeystrokeTrackingLevel::off, Notice::WordCaptureNotice, Notice::KeyCaptureNotice},
      {KeystrokeTrackingLevel::activity, Notice::WordCaptureNotice, Notice::KeyCaptureNotice},
      {KeystrokeTrackingLevel::perKey, Notice::WordCaptureNotice, Notice::NoNotice},
      {KeystrokeTrackingLevel::fullContent, Notice::NoNotice, Notice::NoNotice},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TopTypedWordsModel::noticeFor(Mode::words, c.level), c.words) << rawValue(c.level);
    EXPECT_EQ(TopTypedWordsModel::noticeFor(Mode::keys, c.level), c.keys) << rawValue(c.level);
  }
}

TEST_F(WordsTest, WhilePasswordFieldsCannotBeToldApartTheWordsSayWhyNothingIsTyped) {
  using platform::SecureInputDetection;
  auto control = std::make_shared<FakeInputTrackingControl>();
  world.environment.inputTracking = control;
  struct Case {
    SecureInputDetection detection;
    const char* level;
    const char* mode;
    const char* says;  // nullptr: no notice
  };
  const Case cases[] = {
      {SecureInputDetection::noAccessibilityBus, "fullContent", "words", "the accessibility bus (AT-SPI) is not running"},
      {SecureInputDetection::accessibilityOff, "fullContent", "words", "accessibility is switched off"},
      {SecureInputDetection::noFocusReported, "fullContent", "words", "no app has reported yet"},
      {SecureInputDetection::available, "fullContent", "words", nullptr},
      {SecureInputDetection::accessibilityOff, "fullContent", "keys", nullptr},  // key counts are not affected
      {SecureInputDetection::accessibilityOff, "perKey", "words", nullptr},      // the word-capture notice says enough
  };
  for (const auto& c : cases) {
    control->secureDetection = c.detection;
    auto model = startModel(c.level, c.mode);
    EXPECT_EQ(model->typedTextUnprotected(), c.says != nullptr) << c.level << " " << c.mode;
    if (c.says) {
      EXPECT_TRUE(model->typedTextNotice().contains(QString::fromUtf8(c.says)))
          << model->typedTextNotice().toStdString();
    } else {
      EXPECT_TRUE(model->typedTextNotice().isEmpty());
    }
  }
  world.environment.inputTracking = nullptr;  // the demo claims nothing
  EXPECT_FALSE(startModel("fullContent")->typedTextUnprotected());
}

TEST_F(WordsTest, TheNoticeGoesOnceAnAppReportsItsFocus) {
  auto control = std::make_shared<FakeInputTrackingControl>();
  control->secureDetection = platform::SecureInputDetection::noFocusReported;
  world.environment.inputTracking = control;
  auto model = startModel("fullContent");
  ASSERT_TRUE(model->typedTextUnprotected());
  QSignalSpy changed(model.get(), &TopTypedWordsModel::contentChanged);
  control->setSecureDetection(platform::SecureInputDetection::available);
  EXPECT_GE(changed.count(), 1);
  EXPECT_FALSE(model->typedTextUnprotected());
}

TEST_F(WordsTest, WordsAreFetchedOnlyAtFullContentAndDroppedWhenTheLevelFalls) {
  FakeInputData::Answers answers;
  for (int i = 0; i < 60; ++i) answers.words.push_back({"word" + std::to_string(i), 100 - i});
  answers.keys = {{49, "Space", 30}};
  world.data->set(answers);

  auto model = startModel("perKey");
  QCoreApplication::processEvents();
  EXPECT_FALSE(model->isLoading());
  EXPECT_EQ(model->notice(), Notice::WordCaptureNotice);
  EXPECT_EQ(world.data->calls("words"), 0) << "no words query below Full content";

  model->setKeystrokeLevel(QStringLiteral("fullContent"));
  ASSERT_TRUE(testing::waitUntil([&] { return model->hasResult() && !model->isLoading(); }));
  EXPECT_EQ(world.data->calls("words"), 1);
  EXPECT_EQ(model->notice(), Notice::NoNotice);
  ASSERT_EQ(model->rows()->rowCount(), 50) << "60 rows show 50";
  EXPECT_EQ(labels(*model).front(), QStringLiteral("word0"));
  EXPECT_EQ(labels(*model).back(), QStringLiteral("word49"));

  model->setKeystrokeLevel(QStringLiteral("perKey"));
  EXPECT_EQ(model->rows()->rowCount(), 0) << "the words leave at once";
  EXPECT_EQ(model->notice(), Notice::WordCaptureNotice);

  // Keys are listed at per-key counts, words mode's array untouched by it.
  model->setMode(QStringLiteral("keys"));
  ASSERT_TRUE(testing::waitUntil([&] { return model->hasResult() && !model->isLoading(); }));
  EXPECT_EQ(labels(*model), std::vector<QString>{QStringLiteral("Space")});
  EXPECT_EQ(world.data->calls("words"), 1);
}

TEST_F(WordsTest, RedactionMasksEveryCharacterOnScreenAndToScreenReaders) {
  FakeInputData::Answers answers;
  // "café" with a combining accent: five code points, four characters.
  answers.words = {{"cafe\u0301s", 7}, {"ok", 3}};
  world.data->set(answers);
  auto model = startModel("fullContent");
  ASSERT_TRUE(testing::waitUntil([&] { return model->hasResult() && !model->isLoading(); }));
  model->setRedacted(true);
  EXPECT_EQ(labels(*model), (std::vector<QString>{QStringLiteral("•••••"), QStringLiteral("••")}));
  const QModelIndex first = model->rows()->index(0);
  EXPECT_EQ(model->rows()->data(first, TypedRowsModel::AccessibleNameRole).toString(),
            QStringLiteral("•••••, 7"));
  EXPECT_EQ(model->rows()->data(first, TypedRowsModel::CountTextRole).toString(),
            QStringLiteral("7"));
  model->setRedacted(false);
  EXPECT_EQ(labels(*model).front(), QString::fromUtf8("cafe\u0301s"));
  EXPECT_EQ(world.data->calls("words"), 1) << "masking needs no query";
}

TEST_F(WordsTest, NoWordReachesTheLogEvenWithTracingOn) {
  std::vector<std::string> lines;
  std::mutex mutex;
  setLogSinkForTesting([&](LogLevel, const std::string& line) {
    std::lock_guard lock(mutex);
    lines.push_back(line);
  });
  std::vector<QString> qtMessages;
  static std::vector<QString>* messages = nullptr;
  messages = &qtMessages;
  const auto previous = qInstallMessageHandler(
      [](QtMsgType, const QMessageLogContext&, const QString& text) { messages->push_back(text); });
  qputenv("KELVRA_PERF_TRACE", "1");

  FakeInputData::Answers failing;
  failing.words = {{"hunter2", 4}, {"swordfish", 2}};
  failing.fails = true;
  world.data->set(failing);
  auto model = startModel("fullContent");
  ASSERT_TRUE(
      testing::waitUntil([&] { return !model->errorMessage().isEmpty() && !model->isLoading(); }));
  FakeInputData::Answers working = failing;
  working.fails = false;
  world.data->set(working);
  world.filter.incrementRefreshToken();
  ASSERT_TRUE(
      testing::waitUntil([&] { return model->rows()->rowCount() == 2 && !model->isLoading(); }));
  EXPECT_TRUE(model->errorMessage().isEmpty());

  qunsetenv("KELVRA_PERF_TRACE");
  qInstallMessageHandler(previous);
  setLogSinkForTesting({});
  std::lock_guard lock(mutex);
  EXPECT_FALSE(lines.empty()) << "the loads were traced";
  for (const auto& line : lines) {
    EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
    EXPECT_EQ(line.find("swordfish"), std::string::npos) << line;
  }
  for (const auto& message : qtMessages) {
    EXPECT_FALSE(message.contains(QStringLiteral("hunter2"))) << message.toStdString();
  }
}

}  // namespace
}  // namespace kelvra
