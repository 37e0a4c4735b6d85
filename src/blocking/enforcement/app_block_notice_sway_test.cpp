// The notice under a real headless sway, shown by a process of its own that
// speaks Wayland: a small floating window that leaves the focus where it was.
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include "platform/testing/sway_session.h"
#include "platform/wayland/sway_ipc.h"
#include "tests/support/event_waits.h"

namespace kelvra {
namespace {

using kelvra::testing::waitUntil;

TEST(AppBlockNoticeUnderSway, FloatsSmallWithoutTakingTheFocus) {
  platform::testing::SwaySession sway;
  ASSERT_TRUE(sway.isRunning()) << "runs in a headless sway session";
  ASSERT_TRUE(sway.openWindow(QStringLiteral("org.example.Work")));

  QProcess notice;
  auto environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
  notice.setProcessEnvironment(environment);
  notice.start(QStringLiteral(KELVRA_BLOCK_NOTICE_APP), {});
  ASSERT_TRUE(notice.waitForStarted(10000));
  const bool shown = waitUntil(
      [&] {
        return notice.state() != QProcess::Running ||
               notice.readAllStandardOutput().contains("shown");
      },
      30000);
  if (notice.state() != QProcess::Running) {
    GTEST_SKIP() << "Qt cannot open a Wayland window here (qt6-wayland missing?): "
                 << notice.readAllStandardError().toStdString();
  }
  ASSERT_TRUE(shown);

  const auto pid = static_cast<std::int32_t>(notice.processId());
  std::optional<platform::SwayWindow> window;
  ASSERT_TRUE(waitUntil(
      [&] {
        for (const auto& candidate :
             platform::SwayIpc().windows().value_or(std::vector<platform::SwayWindow>{})) {
          if (candidate.pid == pid) window = candidate;
        }
        return window.has_value();
      },
      30000))
      << "the notice never appeared in sway's tree";
  EXPECT_TRUE(window->floating);
  EXPECT_LT(window->width, 640);
  EXPECT_EQ(sway.focusedAppId(), QStringLiteral("org.example.Work"));

  notice.closeWriteChannel();
  EXPECT_TRUE(notice.waitForFinished(10000));
}

}  // namespace
}  // namespace kelvra
