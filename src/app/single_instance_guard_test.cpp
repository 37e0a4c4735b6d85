#include "app/single_instance_guard.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QSignalSpy>

#include <gtest/gtest.h>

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
  while (activations.count() == 0 && timer.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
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

}  // namespace
}  // namespace kelvra
