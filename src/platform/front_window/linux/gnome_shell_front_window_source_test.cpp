#include "platform/front_window/linux/gnome_shell_front_window_source.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <gtest/gtest.h>

#include "platform/app_registry/app_registry.h"
#include "tests/support/event_waits.h"

namespace kelvra::platform {
namespace {

using kelvra::testing::pumpFor;
using kelvra::testing::waitUntil;

const QString kPath = QString::fromLatin1(gnome_shell::kPath);
const QString kInterface = QString::fromLatin1(gnome_shell::kInterface);

// The focused window as our extension publishes it.
struct Focus {
  QString appId, wmClass, wmClassInstance, title;
  int pid = 0;
};

// The extension's object inside a stand-in shell: a bus connection of its own
// that owns org.gnome.Shell. The object is exported only once "enabled".
class FakeShellExtension : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "io.kelvra.FrontWindow.GnomeShell1")
 public:
  explicit FakeShellExtension(const QString& connectionName)
      : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName)) {
    m_bus.registerService(QString::fromLatin1(gnome_shell::kService));
  }
  ~FakeShellExtension() override {
    m_bus.unregisterObject(kPath);
    m_bus.unregisterService(QString::fromLatin1(gnome_shell::kService));
    QDBusConnection::disconnectFromBus(m_bus.name());
  }

  void enable() { m_bus.registerObject(kPath, this, QDBusConnection::ExportAllSlots); }

  // The extension's notify::focus-window handler.
  void focus(const Focus& focus) {
    m_focus = focus;
    emitFrom(m_bus, focus);
  }
  static void emitFrom(QDBusConnection bus, const Focus& focus) {
    auto signal = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("FocusChanged"));
    signal << focus.appId << focus.wmClass << focus.wmClassInstance << focus.title << focus.pid;
    bus.send(signal);
  }

 public Q_SLOTS:
  QString GetFocusedWindow(QString& wmClass, QString& wmClassInstance, QString& title, int& pid) {
    wmClass = m_focus.wmClass;
    wmClassInstance = m_focus.wmClassInstance;
    title = m_focus.title;
    pid = m_focus.pid;
    return m_focus.appId;
  }

 private:
  QDBusConnection m_bus;
  Focus m_focus;
};

FakeAppRegistry apps() {
  return FakeAppRegistry({{"org.gnome.Nautilus", "Files", "", {}, "", "nautilus"},
                          {"org.mozilla.firefox", "Firefox", "", {}, "firefox", "firefox"}});
}

TEST(GnomeShellFrontWindowSource, FollowsTheExtensionOnceItIsEnabled) {
  const auto registry = apps();
  auto shell = std::make_unique<FakeShellExtension>(QStringLiteral("fake-shell"));
  GnomeShellFrontWindowSource source(registry, QDBusConnection::sessionBus());
  ASSERT_TRUE(source.isAvailable());
  std::vector<FrontApplicationId> seen;
  source.setActivationListener([&](const FrontApplicationId& id) { seen.push_back(id); });

  // The shell is there, the extension is not: nothing is known.
  pumpFor(200);
  EXPECT_FALSE(source.extensionActive());
  EXPECT_EQ(source.frontmostApplication(), std::nullopt);

  shell->enable();
  struct Case {
    Focus focus;
    FrontApplicationId app;
  };
  const Case cases[] = {
      {{QStringLiteral("org.gnome.Nautilus.desktop"), QStringLiteral("org.gnome.Nautilus"),
        QStringLiteral("org.gnome.Nautilus"), QStringLiteral("Home"), 321},
       "org.gnome.Nautilus"},
      // A Flatpak's id differs from its class; the shell's id wins.
      {{QStringLiteral("org.mozilla.firefox.desktop"), QStringLiteral("firefox"), QStringLiteral("Navigator"),
        QStringLiteral("Page"), 654},
       "org.mozilla.firefox"},
      // The shell found no entry: its "window:<n>" id is no application.
      {{QStringLiteral("window:17"), QStringLiteral("foot"), QStringLiteral("foot"), QStringLiteral("~"), 987},
       "foot"},
      {{}, std::nullopt},  // nothing focused
  };
  for (const auto& c : cases) {
    const auto count = seen.size();
    shell->focus(c.focus);
    ASSERT_TRUE(waitUntil([&] { return seen.size() > count; })) << c.focus.appId.toStdString();
    EXPECT_TRUE(source.extensionActive());
    EXPECT_EQ(seen.back(), c.app) << c.focus.appId.toStdString();
    EXPECT_EQ(source.frontWindowDetails().title, c.focus.title.toStdString());
    EXPECT_EQ(source.frontWindowDetails().processId,
              c.focus.pid > 0 ? std::optional<std::int32_t>(c.focus.pid) : std::nullopt);
  }

  // The same signal from anyone but the shell is not heard.
  auto intruder = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("intruder"));
  FakeShellExtension::emitFrom(intruder, {QStringLiteral("org.gnome.Nautilus.desktop"), {}, {}, {}, 1});
  pumpFor(200);
  EXPECT_EQ(seen.size(), std::size(cases));
  EXPECT_EQ(source.frontmostApplication(), std::nullopt);
  QDBusConnection::disconnectFromBus(intruder.name());

  // The shell restarts (a new login's shell, or a crash): the front window
  // is forgotten, then asked for again.
  shell.reset();
  ASSERT_TRUE(waitUntil([&] { return !source.extensionActive(); }));
  auto restarted = std::make_unique<FakeShellExtension>(QStringLiteral("fake-shell-2"));
  restarted->enable();
  restarted->focus({QStringLiteral("org.gnome.Nautilus.desktop"), {}, {}, QStringLiteral("Files"), 55});
  ASSERT_TRUE(waitUntil([&] { return source.frontmostApplication() == "org.gnome.Nautilus"; }));
  EXPECT_TRUE(source.extensionActive());
}

TEST(GnomeShellFrontWindowSource, AsksForTheFocusedWindowAtStart) {
  const auto registry = apps();
  FakeShellExtension shell(QStringLiteral("fake-shell-3"));
  shell.enable();
  shell.focus({QStringLiteral("org.gnome.Nautilus.desktop"), {}, {}, QStringLiteral("Home"), 12});
  GnomeShellFrontWindowSource source(registry, QDBusConnection::sessionBus());
  std::vector<FrontApplicationId> seen;
  source.setActivationListener([&](const FrontApplicationId& id) { seen.push_back(id); });
  ASSERT_TRUE(waitUntil([&] { return source.extensionActive(); }));
  EXPECT_EQ(source.frontmostApplication(), "org.gnome.Nautilus");
  EXPECT_EQ(seen, std::vector<FrontApplicationId>{"org.gnome.Nautilus"});
}

}  // namespace
}  // namespace kelvra::platform

#include "gnome_shell_front_window_source_test.moc"
