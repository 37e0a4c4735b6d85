#include "platform/front_window/linux/gnome_shell_front_window_source.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QFile>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/log.h"
#include "platform/app_registry/app_registry.h"
#include "platform/testing/fake_gnome_shell.h"
#include "tests/support/event_waits.h"

namespace kelvra::platform {
namespace {

using kelvra::testing::pumpFor;
using kelvra::testing::waitUntil;
using testing::FakeGnomeShell;
using testing::ShellFocus;

// The fake shell runs in the test's own process: the compositor it stands
// for is this process.
std::optional<qint64> thisProcess() { return ::getpid(); }

FakeAppRegistry apps() {
  return FakeAppRegistry({{"org.gnome.Nautilus", "Files", "", {}, "", "nautilus"},
                          {"org.mozilla.firefox", "Firefox", "", {}, "firefox", "firefox"}});
}

const ShellFocus kFiles{QStringLiteral("org.gnome.Nautilus.desktop"),
                        QStringLiteral("org.gnome.Nautilus"), QStringLiteral("org.gnome.Nautilus"),
                        QStringLiteral("Home"), 321};
const ShellFocus kFirefox{QStringLiteral("org.mozilla.firefox.desktop"), QStringLiteral("firefox"),
                          QStringLiteral("Navigator"), QStringLiteral("Page"), 654};

// The log's lines while it lives.
class LogLines {
 public:
  LogLines() {
    setLogSinkForTesting([this](LogLevel, const std::string& line) {
      std::lock_guard lock(m_mutex);
      m_lines.push_back(line);
    });
  }
  ~LogLines() { setLogSinkForTesting({}); }
  LogLines(const LogLines&) = delete;
  LogLines& operator=(const LogLines&) = delete;

  // How many lines hold text.
  int count(const std::string& text) {
    std::lock_guard lock(m_mutex);
    return int(std::count_if(m_lines.begin(), m_lines.end(),
                             [&](const std::string& line) { return line.find(text) != std::string::npos; }));
  }
  std::vector<std::string> lines() {
    std::lock_guard lock(m_mutex);
    return m_lines;
  }

 private:
  std::mutex m_mutex;
  std::vector<std::string> m_lines;
};

// Collects what a source tells its listeners.
struct Heard {
  std::vector<FrontApplicationId> fronts;
  int reportingChanges = 0;
  void listen(FrontWindowSource& source) {
    source.setActivationListener([this](const FrontApplicationId& id) { fronts.push_back(id); });
    source.setReportingListener([this] { ++reportingChanges; });
  }
};

TEST(GnomeShellFrontWindowSource, FollowsTheExtensionOnceItIsEnabled) {
  const auto registry = apps();
  auto shell = std::make_unique<FakeGnomeShell>(QStringLiteral("fake-shell"));
  shell->installExtension();
  GnomeShellFrontWindowSource source(registry, QDBusConnection::sessionBus(), nullptr, thisProcess);
  ASSERT_TRUE(source.isAvailable());
  Heard heard;
  heard.listen(source);

  // The shell is there, the extension is switched off: nothing is known.
  pumpFor(200);
  EXPECT_FALSE(source.extensionActive());
  EXPECT_EQ(source.frontmostApplication(), std::nullopt);

  shell->enableExtension();
  ASSERT_TRUE(waitUntil([&] { return source.extensionActive(); }));
  struct Case {
    ShellFocus focus;
    FrontApplicationId app;
  };
  const Case cases[] = {
      {kFiles, "org.gnome.Nautilus"},
      // A Flatpak's id differs from its class; the shell's id wins.
      {kFirefox, "org.mozilla.firefox"},
      // The shell found no entry: its "window:<n>" id is no application.
      {{QStringLiteral("window:17"), QStringLiteral("foot"), QStringLiteral("foot"),
        QStringLiteral("~"), 987},
       "foot"},
      {{}, std::nullopt},  // nothing focused
  };
  for (const auto& c : cases) {
    shell->focus(c.focus);
    ASSERT_TRUE(waitUntil([&] { return !heard.fronts.empty() && heard.fronts.back() == c.app; }))
        << c.focus.appId.toStdString();
    EXPECT_TRUE(source.extensionActive());
    EXPECT_EQ(source.frontWindowDetails().title, c.focus.title.toStdString());
    EXPECT_EQ(source.frontWindowDetails().processId,
              c.focus.pid > 0 ? std::optional<std::int32_t>(c.focus.pid) : std::nullopt);
  }

  // The extension serves this connection, which registered with the token.
  EXPECT_EQ(shell->client(), QDBusConnection::sessionBus().baseService());

  // The same signals from anyone but the shell are not heard: neither a
  // window nor a state, sent to everyone or to Kelvra alone.
  const auto count = heard.fronts.size();
  auto intruder = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("intruder"));
  FakeGnomeShell::emitFocusFrom(intruder, kFiles);
  FakeGnomeShell::emitFocusFrom(intruder, kFiles, QDBusConnection::sessionBus().baseService());
  // Nor does the extension answer the intruder.
  QDBusPendingCall asked = intruder.asyncCall(QDBusMessage::createMethodCall(
      QString::fromLatin1(gnome_shell::kService), QString::fromLatin1(gnome_shell::kPath),
      QString::fromLatin1(gnome_shell::kInterface), QStringLiteral("GetFocusedWindow")));
  ASSERT_TRUE(waitUntil([&] { return asked.isFinished(); }));
  EXPECT_EQ(asked.error().name(), QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
  auto state = QDBusMessage::createSignal(QString::fromLatin1(gnome_shell::kShellPath),
                                          QString::fromLatin1(gnome_shell::kExtensionsInterface),
                                          QStringLiteral("ExtensionStateChanged"));
  state << QString::fromLatin1(gnome_shell::kExtensionUuid)
        << QVariantMap{{QStringLiteral("state"), 2.0}};
  intruder.send(state);
  pumpFor(200);
  EXPECT_EQ(heard.fronts.size(), count);
  EXPECT_TRUE(source.extensionActive());
  QDBusConnection::disconnectFromBus(intruder.name());

  // The shell restarts (a new login's shell, or a crash): the front window
  // is forgotten, then asked for again.
  shell.reset();
  ASSERT_TRUE(waitUntil([&] { return !source.extensionActive(); }));
  auto restarted = std::make_unique<FakeGnomeShell>(QStringLiteral("fake-shell-2"));
  restarted->focus(kFiles);
  restarted->enableExtension();
  ASSERT_TRUE(waitUntil([&] { return source.frontmostApplication() == "org.gnome.Nautilus"; }));
  EXPECT_TRUE(source.extensionActive());
}

TEST(GnomeShellFrontWindowSource, AsksForTheFocusedWindowAtStart) {
  const auto registry = apps();
  FakeGnomeShell shell(QStringLiteral("fake-shell-3"));
  shell.focus(kFiles);
  shell.enableExtension();
  GnomeShellFrontWindowSource source(registry, QDBusConnection::sessionBus(), nullptr, thisProcess);
  std::vector<FrontApplicationId> seen;
  source.setActivationListener([&](const FrontApplicationId& id) { seen.push_back(id); });
  ASSERT_TRUE(waitUntil([&] { return source.extensionActive(); }));
  EXPECT_EQ(source.frontmostApplication(), "org.gnome.Nautilus");
  EXPECT_EQ(seen, std::vector<FrontApplicationId>{"org.gnome.Nautilus"});
}

// Switched off by the user or by the lock screen, and on again by the user or
// the unlock: while off nothing is in front, whatever order the release
// speaks in.
TEST(GnomeShellFrontWindowSource, NothingIsInFrontWhileTheShellHasTheExtensionOff) {
  const auto registry = apps();
  for (const auto release : {FakeGnomeShell::Release::gnome43, FakeGnomeShell::Release::gnome45}) {
    SCOPED_TRACE(release == FakeGnomeShell::Release::gnome43 ? "GNOME 43" : "GNOME 45+");
    FakeGnomeShell shell(QStringLiteral("fake-shell-onoff-%1").arg(static_cast<int>(release)));
    shell.focus(kFiles);
    shell.enableExtension(release);
    GnomeShellFrontWindowSource source(registry, QDBusConnection::sessionBus(), nullptr, thisProcess);
    ASSERT_TRUE(waitUntil([&] { return source.frontmostApplication() == "org.gnome.Nautilus"; }));
    Heard heard;
    heard.listen(source);

    shell.disableExtension(release);
    ASSERT_TRUE(waitUntil([&] { return !source.extensionActive(); }));
    pumpFor(100);  // the rest of what the shell said
    EXPECT_EQ(heard.fronts, std::vector<FrontApplicationId>{std::nullopt});
    EXPECT_EQ(source.frontWindowDetails().title, "");
    EXPECT_EQ(heard.reportingChanges, 1);

    // Back on, with another window in front meanwhile.
    shell.focus(kFirefox);
    shell.enableExtension(release);
    ASSERT_TRUE(waitUntil([&] { return source.frontmostApplication() == "org.mozilla.firefox"; }));
    EXPECT_TRUE(source.extensionActive());
    pumpFor(100);
    EXPECT_EQ(heard.fronts, (std::vector<FrontApplicationId>{std::nullopt, "org.mozilla.firefox"}));
    EXPECT_EQ(heard.reportingChanges, 2);

    // A state the shell reports without the extension saying a word (an
    // error, an update) is as good as off.
    shell.setExtensionState(3);
    ASSERT_TRUE(waitUntil([&] { return !source.extensionActive(); }));
    EXPECT_EQ(heard.fronts.back(), std::nullopt);
  }
}

// GNOME Shell 43 lets a client take org.gnome.Shell while the shell runs:
// whoever owns the name is believed only while it is the compositor's own
// process.
TEST(GnomeShellFrontWindowSource, BelievesOnlyTheCompositorsOwnProcess) {
  const auto registry = apps();
  FakeGnomeShell impostor(QStringLiteral("fake-shell-impostor"));
  impostor.focus(kFiles);
  impostor.enableExtension();
  auto log = std::make_unique<LogLines>();
  const qint64 compositor = ::getpid() + 1;
  GnomeShellFrontWindowSource source(registry, QDBusConnection::sessionBus(), nullptr,
                                     [compositor] { return std::optional<qint64>(compositor); });
  Heard heard;
  heard.listen(source);
  ASSERT_TRUE(waitUntil([&] { return log->count("its window reports are not believed") > 0; }));
  impostor.focus(kFirefox);
  pumpFor(200);
  log.reset();
  EXPECT_FALSE(source.extensionActive());
  EXPECT_EQ(source.frontmostApplication(), std::nullopt);
  EXPECT_TRUE(heard.fronts.empty());
  // It was never given the token either.
  EXPECT_TRUE(impostor.client().isEmpty());
}

// Another program of the user's reads the token and registers: while Kelvra
// is registered it is refused, and when it gets in first (at the unlock,
// before Kelvra registers again) Kelvra records nothing in front rather than
// the last window it heard of, says so, and registers again once it can.
TEST(GnomeShellFrontWindowSource, AnotherProgramWithTheTokenCannotMakeKelvraRecordAWindowNotInFront) {
  const auto registry = apps();
  FakeGnomeShell shell(QStringLiteral("fake-shell-taken"));
  shell.focus(kFiles);
  shell.enableExtension();
  LogLines log;
  GnomeShellFrontWindowSource source(registry, QDBusConnection::sessionBus(), nullptr, thisProcess);
  ASSERT_TRUE(waitUntil([&] { return source.frontmostApplication() == "org.gnome.Nautilus"; }));
  QFile tokenFile(qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/") +
                  QString::fromLatin1(gnome_shell::kTokenFile));
  ASSERT_TRUE(tokenFile.open(QIODevice::ReadOnly));
  const QString token = QString::fromUtf8(tokenFile.readAll()).trimmed();
  std::optional<QDBusConnection> intruder =
      QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("token-reader"));
  auto registerCall = QDBusMessage::createMethodCall(
      QString::fromLatin1(gnome_shell::kService), QString::fromLatin1(gnome_shell::kPath),
      QString::fromLatin1(gnome_shell::kInterface), QStringLiteral("Register"));
  registerCall << token;

  QDBusPendingCall refused = intruder->asyncCall(registerCall);
  ASSERT_TRUE(waitUntil([&] { return refused.isFinished(); }));
  EXPECT_EQ(refused.error().name().toStdString(), gnome_shell::kAlreadyRegisteredError);
  shell.focus(kFirefox);
  ASSERT_TRUE(waitUntil([&] { return source.frontmostApplication() == "org.mozilla.firefox"; }));

  // The lock screen switches the extension off; at the unlock the other
  // program registers before Kelvra does.
  shell.disableExtension();
  ASSERT_TRUE(waitUntil([&] { return !source.extensionActive(); }));
  shell.enableExtension();
  QDBusPendingCall taken = intruder->asyncCall(registerCall);
  ASSERT_TRUE(waitUntil([&] { return taken.isFinished(); }));
  ASSERT_FALSE(taken.isError()) << taken.error().message().toStdString();
  ASSERT_TRUE(waitUntil([&] { return log.count("does not serve this Kelvra") == 1; }));
  shell.focus(kFiles);  // told to the other program alone
  pumpFor(300);
  EXPECT_FALSE(source.extensionActive());
  EXPECT_EQ(source.frontmostApplication(), std::nullopt);

  // It quits: Kelvra registers again and follows the window in front.
  const QString intruderName = intruder->name();
  intruder.reset();
  QDBusConnection::disconnectFromBus(intruderName);
  ASSERT_TRUE(waitUntil([&] { return source.frontmostApplication() == "org.gnome.Nautilus"; }, 10000));
  EXPECT_TRUE(source.extensionActive());
  EXPECT_EQ(shell.client(), QDBusConnection::sessionBus().baseService());
  EXPECT_EQ(log.count("Registered with the GNOME Shell extension front-window@kelvra.io again"), 1);
  EXPECT_EQ(log.count("does not serve this Kelvra"), 1) << "said once while it lasted";
}

// A shell that cannot tell about extensions: the extension's own answers
// decide, its last word when switched off included.
TEST(GnomeShellFrontWindowSource, WithoutTheShellsWordTheExtensionDecides) {
  const auto registry = apps();
  FakeGnomeShell shell(QStringLiteral("fake-shell-silent"), QStringLiteral("43.9"), false);
  shell.focus(kFiles);
  shell.publishExtensionObject();
  GnomeShellFrontWindowSource source(registry, QDBusConnection::sessionBus(), nullptr, thisProcess);
  ASSERT_TRUE(waitUntil([&] { return source.frontmostApplication() == "org.gnome.Nautilus"; }));
  EXPECT_TRUE(source.extensionActive());
  shell.disableExtension();
  ASSERT_TRUE(waitUntil([&] { return source.frontmostApplication() == std::nullopt; }));
}

// What the log says at start, and only once.
TEST(GnomeShellFrontWindowSource, TheLogSaysWhereTheExtensionStands) {
  const auto registry = apps();
  struct Case {
    const char* name;
    std::function<void(FakeGnomeShell&)> setUp;
    const char* expected;  // a line that must be there
    const char* absent;    // text no line may hold
  };
  const Case cases[] = {
      {"not installed", [](FakeGnomeShell&) {}, "front-window@kelvra.io is not installed",
       "Front window from"},
      {"switched off", [](FakeGnomeShell& shell) { shell.installExtension(); },
       "front-window@kelvra.io is switched off", "does not answer"},
      {"enabled but silent", [](FakeGnomeShell& shell) { shell.setExtensionState(1); },
       "front-window@kelvra.io is enabled but does not answer", "Front window from"},
      {"running", [](FakeGnomeShell& shell) { shell.enableExtension(); },
       "Front window from the GNOME Shell extension front-window@kelvra.io", "does not answer"},
  };
  int index = 0;
  for (const auto& c : cases) {
    FakeGnomeShell shell(QStringLiteral("fake-shell-log-%1").arg(++index));
    c.setUp(shell);
    LogLines log;
    {
      GnomeShellFrontWindowSource source(registry, QDBusConnection::sessionBus(), nullptr, thisProcess);
      EXPECT_TRUE(waitUntil([&] { return log.count(c.expected) > 0; })) << c.name;
      source.refresh();  // a later look says nothing new
      pumpFor(200);
    }
    for (const auto& line : log.lines()) {
      EXPECT_EQ(line.find(c.absent), std::string::npos) << c.name << ": " << line;
    }
    EXPECT_EQ(log.count(c.expected), 1) << c.name;
  }
}

}  // namespace
}  // namespace kelvra::platform
