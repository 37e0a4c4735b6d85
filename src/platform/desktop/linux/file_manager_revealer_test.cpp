#include "platform/desktop/linux/file_manager_revealer.h"

#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QDir>
#include <QTest>
#include <iostream>
#include <memory>
#include <optional>

#include "platform/desktop/linux/recorded_url_handler.h"
#include "platform/testing/dbus_mock_process.h"
#include "tests/support/temp_dir.h"

namespace kelvra::platform {
namespace {

using testing::DbusMockProcess;
using testing::RecordedUrlHandler;

const QString kFileManager = QStringLiteral("org.freedesktop.FileManager1");
const QString kFileManagerPath = QStringLiteral("/org/freedesktop/FileManager1");

// A mock file manager whose ShowItems runs `code` (Python; empty: answers).
std::unique_ptr<DbusMockProcess> startFileManager(const QString& code) {
  auto mock = std::make_unique<DbusMockProcess>(
      kFileManager, QStringList{kFileManager, kFileManagerPath, kFileManager});
  if (mock->isRunning()) {
    mock->callMock(
        kFileManagerPath, QStringLiteral("AddMethod"),
        {QString(), QStringLiteral("ShowItems"), QStringLiteral("ass"), QString(), code});
  }
  return mock;
}

// What a file manager expects: percent-encoded, written out independently of
// QUrl::fromLocalFile.
QString fileUri(const QString& path) {
  return QStringLiteral("file://") + QString::fromLatin1(QUrl::toPercentEncoding(path, "/"));
}

class FileManagerRevealerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString root = QString::fromStdString(m_dir.path().string());
    exports = root + QStringLiteral("/Exports 2024");
    report = exports + QStringLiteral("/report ü.csv");
    summary = exports + QStringLiteral("/summary.md");
    archive = exports + QStringLiteral("/archive");
    ASSERT_TRUE(QDir().mkpath(archive));
    kelvra::testing::writeFile(report.toStdString(), "a");
    kelvra::testing::writeFile(summary.toStdString(), "b");
  }

  std::optional<RevealResult> revealAndWait(FileRevealer& revealer, const QStringList& paths) {
    std::optional<RevealResult> result;
    revealer.reveal(paths, [&result](RevealResult answer) { result = answer; });
    EXPECT_FALSE(result.has_value()) << "answered from inside reveal()";
    (void)QTest::qWaitFor([&result] { return result.has_value(); }, 5000);
    return result;
  }

  QString exports, report, summary, archive;

 private:
  kelvra::testing::TempDir m_dir;
};

TEST_F(FileManagerRevealerTest, AsksTheFileManagerForEncodedFileUris) {
  auto fileManager = startFileManager(QString());
  ASSERT_TRUE(fileManager->isRunning()) << fileManager->errorText().toStdString();
  RecordedUrlHandler desktop({QStringLiteral("file")});
  FileManagerRevealer revealer(QDBusConnection::sessionBus());

  const auto result = revealAndWait(
      revealer, {report, archive + QStringLiteral("/"), QStringLiteral("relative.csv")});

  EXPECT_EQ(result, RevealResult::shownInFileManager);
  const auto calls = fileManager->methodCalls(kFileManagerPath, QStringLiteral("ShowItems"));
  ASSERT_EQ(calls.size(), 1) << fileManager->errorText().toStdString();
  ASSERT_EQ(calls.front().size(), 2);
  EXPECT_EQ(calls.front().at(0).toStringList(), (QStringList{fileUri(report), fileUri(archive)}));
  EXPECT_EQ(calls.front().at(1).toString(), QString());
  EXPECT_TRUE(desktop.urls.empty());
}

TEST_F(FileManagerRevealerTest, OpensTheFoldersWhenNoFileManagerAnswers) {
  const bool activatable =
      QDBusConnection::sessionBus().interface()->activatableServiceNames().value().contains(
          kFileManager);
  const struct {
    const char* name;
    bool startMock;
    const char* showItemsCode;
  } cases[] = {
      {"no owner", false, ""},
      {"error", true,
       "raise dbus.exceptions.DBusException('no window', "
       "name='org.freedesktop.DBus.Error.Failed')"},
      {"timeout", true, "import time\ntime.sleep(3)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.startMock && activatable) {
      std::cerr << "skipped \"no owner\": this bus can start a file manager\n";
      continue;
    }
    std::unique_ptr<DbusMockProcess> fileManager;
    if (c.startMock) {
      fileManager = startFileManager(QString::fromLatin1(c.showItemsCode));
      ASSERT_TRUE(fileManager->isRunning()) << fileManager->errorText().toStdString();
    }
    RecordedUrlHandler desktop({QStringLiteral("file")});
    FileManagerRevealer revealer(QDBusConnection::sessionBus(), 500);

    const auto result = revealAndWait(revealer, {report, summary, archive});

    EXPECT_EQ(result, RevealResult::openedFolder);
    // Each folder once: the files' folder, and the folder revealed itself.
    EXPECT_EQ(desktop.urls,
              (std::vector<QUrl>{QUrl::fromLocalFile(exports), QUrl::fromLocalFile(archive)}));
  }
}

TEST_F(FileManagerRevealerTest, NothingToShowFails) {
  RecordedUrlHandler desktop({QStringLiteral("file")});
  FileManagerRevealer revealer(QDBusConnection::sessionBus());
  EXPECT_EQ(revealAndWait(revealer, {QStringLiteral("relative/report.csv")}), RevealResult::failed);
  EXPECT_TRUE(desktop.urls.empty());
}

}  // namespace
}  // namespace kelvra::platform
