#include "app/single_instance_guard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

#include "base/log.h"
#include "base/process_identity.h"
#include "tests/support/temp_dir.h"

namespace kelvra {
namespace {

using Claim = SingleInstanceGuard::Claim;

// Holds `file` as another program holds it: an open-file-description lock,
// by this process (the guard tells it by the lock, not by its pid). Returns
// the descriptor to close, or -1.
int holdAsAnotherProgram(const std::filesystem::path& file) {
  const int holder = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
  if (holder < 0) return -1;
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (::fcntl(holder, F_OFD_SETLK, &lock) != 0) {
    ::close(holder);
    return -1;
  }
  return holder;
}

TEST(SingleInstanceGuardTest, SecondLaunchActivatesTheFirst) {
  kelvra::testing::TempDir dir;
  const QString name = QString::fromStdString((dir / "kelvra.sock").string());
  SingleInstanceGuard first(name);
  ASSERT_EQ(first.claim(), Claim::primary);
  QSignalSpy activations(&first, &SingleInstanceGuard::activationRequested);

  bool secondClaimed = true;
  std::thread second([&] {
    SingleInstanceGuard other(name);
    secondClaimed = other.claim() == Claim::primary;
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
  ASSERT_EQ(guard.claim(), Claim::primary);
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
  ASSERT_EQ(first.claim(), Claim::primary);
  EXPECT_TRUE(first.isListening());
  QSignalSpy activations(&first, &SingleInstanceGuard::activationRequested);
  bool secondClaimed = true;
  std::thread second([&] {
    SingleInstanceGuard other;
    secondClaimed = other.claim() == Claim::primary;
  });
  QElapsedTimer timer;
  timer.start();
  while (activations.count() == 0 && timer.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  second.join();
  EXPECT_FALSE(secondClaimed);
  EXPECT_EQ(activations.count(), 1);
}

// One launch from the desktop, one from cron or ssh without a runtime
// folder, in either order: their sockets differ, the data folder's lock
// does not, and the second asks the first (at the socket the lock file
// names) to come to the front.
TEST(SingleInstanceGuardTest, LaunchesWithAndWithoutARuntimeFolderLeaveOneInstance) {
  kelvra::testing::TempDir dir;
  const auto runtime = dir / "runtime";
  std::filesystem::create_directories(runtime);
  ::chmod(runtime.c_str(), 0700);
  for (const bool firstHasRuntime : {true, false}) {
    SCOPED_TRACE(firstHasRuntime);
    std::optional<kelvra::testing::ScopedEnv> firstEnvironment;
    firstEnvironment.emplace("XDG_RUNTIME_DIR", firstHasRuntime ? runtime.c_str() : nullptr);
    SingleInstanceGuard first;
    ASSERT_EQ(first.claim(), Claim::primary);
    EXPECT_TRUE(first.holdsLock());
    EXPECT_TRUE(first.isListening());
    const auto lockText = kelvra::testing::readFile(SingleInstanceGuard::defaultLockFile());
    EXPECT_EQ(lockText.substr(0, lockText.find('\n')), std::to_string(::getpid()));
    EXPECT_EQ(kelvra::testing::permissionsOf(SingleInstanceGuard::defaultLockFile()), 0600u);
    QSignalSpy activations(&first, &SingleInstanceGuard::activationRequested);

    firstEnvironment.reset();
    kelvra::testing::ScopedEnv secondEnvironment("XDG_RUNTIME_DIR",
                                                 firstHasRuntime ? nullptr : runtime.c_str());
    std::atomic<bool> secondClaimed = true;
    bool secondHeldLock = true;
    std::thread second([&] {
      SingleInstanceGuard other;
      secondClaimed = other.claim() == Claim::primary;
      secondHeldLock = other.holdsLock();
    });
    QElapsedTimer timer;
    timer.start();
    while (activations.count() == 0 && timer.elapsed() < 10'000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    second.join();
    EXPECT_FALSE(secondClaimed);
    EXPECT_FALSE(secondHeldLock);
    EXPECT_EQ(activations.count(), 1);
  }
}

TEST(SingleInstanceGuardTest, WithoutASocketTheLockStillKeepsOneInstance) {
  kelvra::testing::TempDir dir;
  kelvra::testing::ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
  // Too long for a socket address.
  kelvra::testing::ScopedEnv cache("XDG_CACHE_HOME", (dir / std::string(120, 'c')).c_str());
  EXPECT_TRUE(SingleInstanceGuard::defaultSocketName().isEmpty());
  std::vector<std::string> lines;
  std::mutex mutex;
  setLogSinkForTesting([&](LogLevel, const std::string& line) {
    std::lock_guard lock(mutex);
    lines.push_back(line);
  });
  SingleInstanceGuard guard;
  EXPECT_EQ(guard.claim(), Claim::primary);
  EXPECT_FALSE(guard.isListening());
  EXPECT_TRUE(guard.holdsLock());
  SingleInstanceGuard second;
  EXPECT_EQ(second.claim(), Claim::anotherRuns);
  setLogSinkForTesting({});
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("a second launch cannot bring this window to the front"),
            std::string::npos);
  EXPECT_NE(lines[1].find("Kelvra is already running (pid " + std::to_string(::getpid()) +
                          ") but did not answer"),
            std::string::npos);
}

// Another program holds the lock, and the lock file names a socket some
// program listens on: no running Kelvra holds it, so that socket is never
// asked anything, the launch fails and the log names what holds the lock.
// A pid alone (without its start tick), or a live process of another
// program, is no running Kelvra either.
TEST(SingleInstanceGuardTest, AForeignLockWithAForgedSocketLineIsNamedAndRefused) {
  kelvra::testing::TempDir dir;
  const auto lockFile = dir / "instance.lock";
  QLocalServer listener;  // another program's socket
  ASSERT_TRUE(listener.listen(QString::fromStdString((dir / "other.sock").string())));
  const std::string socketLine = "\n" + (dir / "other.sock").string() + "\n";
  const std::string parent = std::to_string(::getppid());
  const std::string self = std::to_string(::getpid());
  struct Case {
    std::string file;
    std::string said;
  };
  const Case cases[] = {
      {"2147483632" + socketLine, "the process it names, 2147483632, is gone"},
      {parent + socketLine, "it names process " + parent},
      {parent + socketLine + std::to_string(processStartTicks(::getppid())) + "\n",
       "the process it names, " + parent + ", runs "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    kelvra::testing::writeFile(lockFile, c.file);
    const int holder = holdAsAnotherProgram(lockFile);
    ASSERT_GE(holder, 0);
    std::vector<std::string> lines;
    setLogSinkForTesting([&](LogLevel, const std::string& line) { lines.push_back(line); });
    SingleInstanceGuard guard(QString::fromStdString((dir / "own.sock").string()), lockFile);
    EXPECT_EQ(guard.claim(), Claim::lockedByOther);
    setLogSinkForTesting({});
    ::close(holder);
    QCoreApplication::processEvents();
    EXPECT_FALSE(listener.hasPendingConnections()) << "asked another program's socket";
    EXPECT_FALSE(guard.holdsLock());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("is locked by process " + self + " ("), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(c.said), std::string::npos) << lines[0];
  }
}

// A holder the file names at its tick, as /proc shows it to this user:
// Kelvra of another account (sudo with HOME kept starts one) is named so,
// whether its program or only the name it goes by can be read; one whose
// entry is hidden (hidepid) is one that cannot be inspected, never one that
// is gone. Each refuses the launch.
TEST(SingleInstanceGuardTest, AHolderOfAnotherAccountOrHiddenIsNamedForWhatIsKnown) {
  kelvra::testing::TempDir dir;
  const auto lockFile = dir / "instance.lock";
  const std::string own = processProgramName(::getpid()).value_or("");
  const std::uint32_t otherUser = ::getuid() + 1;
  auto live = [](std::optional<std::uint32_t> owner, std::string name, std::optional<std::string> program) {
    ProcessView view;
    view.exists = view.inspectable = true;
    view.processStart = 777;
    view.owner = owner;
    view.name = std::move(name);
    view.program = std::move(program);
    return view;
  };
  struct Case {
    const char* name;
    ProcessView view;
    std::string said;
  };
  const std::string otherKelvra = "is held by Kelvra of another account (";
  const std::string hidden = "is locked, and the holder it names is a process (pid 4242) that cannot be inspected";
  const Case cases[] = {
      {"another account's Kelvra, its program hidden", live(otherUser, own.substr(0, 15), std::nullopt), otherKelvra},
      {"another account's Kelvra, its program seen", live(otherUser, "renamed", own), otherKelvra},
      {"another account's other program", live(otherUser, "python3", std::nullopt),
       "not by a running Kelvra (the process it names, 4242, runs python3 under another account)"},
      {"its /proc entry hidden", ProcessView{.exists = true}, hidden},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kelvra::testing::writeFile(lockFile, "4242\n\n777\n");
    const int holder = holdAsAnotherProgram(lockFile);
    ASSERT_GE(holder, 0);
    std::vector<std::string> lines;
    setLogSinkForTesting([&](LogLevel, const std::string& line) { lines.push_back(line); });
    SingleInstanceGuard guard(QString::fromStdString((dir / "own.sock").string()), lockFile);
    guard.setProcessViewer([&](std::int64_t pid) { return pid == 4242 ? c.view : ProcessView{}; });
    EXPECT_EQ(guard.claim(), Claim::lockedByOther);
    setLogSinkForTesting({});
    ::close(holder);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(c.said), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].find("gone"), std::string::npos) << lines[0];
  }
}

TEST(SingleInstanceGuardTest, WithNeitherLockNorSocketItSaysSoAndRuns) {
  kelvra::testing::TempDir dir;
  kelvra::testing::ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
  kelvra::testing::ScopedEnv cache("XDG_CACHE_HOME", (dir / std::string(120, 'c')).c_str());
  kelvra::testing::writeFile(dir / "file", "not a folder");
  std::vector<std::string> lines;
  setLogSinkForTesting([&](LogLevel, const std::string& line) { lines.push_back(line); });
  SingleInstanceGuard guard(SingleInstanceGuard::defaultSocketName(),
                            dir / "file" / "kelvra" / "instance.lock");
  EXPECT_EQ(guard.claim(), Claim::primary);
  setLogSinkForTesting({});
  EXPECT_FALSE(guard.isListening());
  EXPECT_FALSE(guard.holdsLock());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("Cannot lock"), std::string::npos);
  EXPECT_NE(lines[1].find("a second launch cannot be detected"), std::string::npos);
}

}  // namespace
}  // namespace kelvra
