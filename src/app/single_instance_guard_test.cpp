#include "app/single_instance_guard.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <thread>

#include "base/log.h"
#include "tests/support/temp_dir.h"

namespace kelvra {
namespace {

TEST(SingleInstanceGuardTest, SecondLaunchActivatesTheFirst) {
  kelvra::testing::TempDir dir;
  const QString name = QString::fromStdString((dir / "kelvra.sock").string());
  SingleInstanceGuard first(name);
  ASSERT_TRUE(first.claim());
  QSignalSpy activations(&first, &SingleInstanceGuard::activationRequested);

  bool secondClaimed = true;
  std::thread second([&] {
    SingleInstanceGuard other(name);
    secondClaimed = other.claim();
  });
  QElapsedTimer timer;
  timer.start();
  while (activations.count() == 0 && timer.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  second.join();
  EXPECT_FALSE(secondClaimed);
  EXPECT_EQ(activations.count(), 1);
}

TEST(SingleInstanceGuardTest, OtherMessagesAreIgnoredAndStaleSocketIsReplaced) {
  kelvra::testing::TempDir dir;
  const QString name = QString::fromStdString((dir / "kelvra.sock").string());
  kelvra::testing::writeFile(dir / "kelvra.sock", "stale");  // left by a crash
  SingleInstanceGuard guard(name);
  ASSERT_TRUE(guard.claim());
  QSignalSpy activations(&guard, &SingleInstanceGuard::activationRequested);
  QLocalSocket socket;
  socket.connectToServer(name);
  ASSERT_TRUE(socket.waitForConnected(1000));
  socket.write("quit\n");
  socket.flush();
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(activations.count(), 0);
}

TEST(SingleInstanceGuardTest, WithoutAPrivateRuntimeFolderTheSocketLivesInAPrivateCacheFolder) {
  kelvra::testing::TempDir dir;
  kelvra::testing::ScopedEnv cache("XDG_CACHE_HOME", (dir / "cache").c_str());
  const auto folder = dir / "cache" / "kelvra" / "instance";
  const QString expected = QString::fromStdString(
      (folder / ("kelvra-" + std::to_string(::getuid()) + ".sock")).string());

  const std::filesystem::path open = dir / "open-runtime";
  std::filesystem::create_directories(open);
  ::chmod(open.c_str(), 0755);
  for (const char* runtime :
       {static_cast<const char*>(nullptr), "", "relative/run", open.c_str()}) {
    kelvra::testing::ScopedEnv variable("XDG_RUNTIME_DIR", runtime);
    EXPECT_EQ(SingleInstanceGuard::defaultSocketName(), expected)
        << (runtime ? runtime : "(unset)");
  }
  EXPECT_EQ(kelvra::testing::permissionsOf(folder), 0700u);

  kelvra::testing::ScopedEnv unset("XDG_RUNTIME_DIR", nullptr);
  SingleInstanceGuard first;
  ASSERT_TRUE(first.claim());
  EXPECT_TRUE(first.isListening());
  QSignalSpy activations(&first, &SingleInstanceGuard::activationRequested);
  bool secondClaimed = true;
  std::thread second([&] {
    SingleInstanceGuard other;
    secondClaimed = other.claim();
  });
  QElapsedTimer timer;
  timer.start();
  while (activations.count() == 0 && timer.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  second.join();
  EXPECT_FALSE(secondClaimed);
  EXPECT_EQ(activations.count(), 1);
}

TEST(SingleInstanceGuardTest, WithoutAnyPrivateFolderItSaysSoAndRuns) {
  kelvra::testing::TempDir dir;
  kelvra::testing::ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
  // Too long for a socket address.
  kelvra::testing::ScopedEnv cache("XDG_CACHE_HOME", (dir / std::string(120, 'c')).c_str());
  EXPECT_TRUE(SingleInstanceGuard::defaultSocketName().isEmpty());
  std::vector<std::string> lines;
  setLogSinkForTesting([&](LogLevel, const std::string& line) { lines.push_back(line); });
  SingleInstanceGuard guard;
  EXPECT_TRUE(guard.claim());
  setLogSinkForTesting({});
  EXPECT_FALSE(guard.isListening());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("a second launch cannot be detected"), std::string::npos);
}

}  // namespace
}  // namespace kelvra
