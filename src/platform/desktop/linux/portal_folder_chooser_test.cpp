#include "platform/desktop/linux/portal_folder_chooser.h"

#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QRegularExpression>
#include <QTest>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>

#include "base/log.h"
#include "platform/testing/dbus_mock_process.h"

namespace kelvra::platform {
namespace {

using testing::DbusMockProcess;

const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kFileChooser = QStringLiteral("org.freedesktop.portal.FileChooser");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");

// Where the portal puts this connection's requests, written out from the
// portal's documentation rather than taken from the class under test.
QString requestPrefix() {
  QString sender = QDBusConnection::sessionBus().baseService().mid(1);
  sender.replace(QLatin1Char('.'), QLatin1Char('_'));
  return QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender + QLatin1Char('/');
}

// Like the real portal, OpenFile answers with the request path built from the
// caller and its handle_token, unless `code` does something else.
QString answerOnPredictedPath() {
  return QStringLiteral("ret = dbus.ObjectPath('%1' + args[2]['handle_token'])")
      .arg(requestPrefix());
}

std::unique_ptr<DbusMockProcess> startPortal(const QString& openFileCode) {
  auto mock =
      std::make_unique<DbusMockProcess>(kPortal, QStringList{kPortal, kPortalPath, kFileChooser});
  if (mock->isRunning()) {
    mock->callMock(kPortalPath, QStringLiteral("AddMethod"),
                   {QString(), QStringLiteral("OpenFile"), QStringLiteral("ssa{sv}"),
                    QStringLiteral("o"), openFileCode});
  }
  return mock;
}

class PortalFolderChooserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setLogSinkForTesting([this](LogLevel, const std::string& line) {
      std::lock_guard lock(m_mutex);
      m_lines.push_back(line);
    });
  }
  void TearDown() override { setLogSinkForTesting({}); }

  bool logged(const std::string& text) {
    std::lock_guard lock(m_mutex);
    for (const auto& line : m_lines) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  // The options of the OpenFile call number `index`, once the mock has it.
  std::optional<QVariantMap> openFileOptions(DbusMockProcess& portal, int index = 0) {
    QList<QVariantList> calls;
    (void)QTest::qWaitFor(
        [&] {
          calls = portal.methodCalls(kPortalPath, QStringLiteral("OpenFile"));
          return calls.size() > index;
        },
        5000);
    if (calls.size() <= index || calls.at(index).size() != 3) return std::nullopt;
    lastTitle = calls.at(index).at(1).toString();
    return qdbus_cast<QVariantMap>(calls.at(index).at(2).value<QDBusArgument>());
  }

  QString lastTitle;

 private:
  std::mutex m_mutex;
  std::vector<std::string> m_lines;
};

TEST_F(PortalFolderChooserTest, FollowsTheRequestToItsResponse) {
  const struct {
    const char* name;
    uint response;
    QVariantMap results;
    FolderChoiceStatus status;
    QString path;
  } cases[] = {
      {"chosen",
       0,
       {{QStringLiteral("uris"), QStringList{QStringLiteral("file:///home/user/My%20Exports")}}},
       FolderChoiceStatus::chosen,
       QStringLiteral("/home/user/My Exports")},
      {"cancelled", 1, {}, FolderChoiceStatus::cancelled, QString()},
      {"ended otherwise", 2, {}, FolderChoiceStatus::failed, QString()},
      {"remote folder",
       0,
       {{QStringLiteral("uris"), QStringList{QStringLiteral("sftp://host/home/user")}}},
       FolderChoiceStatus::failed,
       QString()},
  };
  auto portal = startPortal(answerOnPredictedPath());
  ASSERT_TRUE(portal->isRunning()) << portal->errorText().toStdString();
  PortalFolderChooser chooser(QDBusConnection::sessionBus());

  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<FolderChoice> choice;
    chooser.chooseFolder({QStringLiteral("Choose Export Folder"), QStringLiteral("Choose"),
                          QStringLiteral("/home/user/Downloads/kelvra Exports")},
                         [&choice](const FolderChoice& answer) { choice = answer; });
    const auto options = openFileOptions(*portal, index++);
    ASSERT_TRUE(options.has_value()) << portal->errorText().toStdString();
    const QString token = options->value(QStringLiteral("handle_token")).toString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9_]+$")).match(token).hasMatch())
        << token.toStdString();
    EXPECT_EQ(lastTitle, QStringLiteral("Choose Export Folder"));
    EXPECT_EQ(options->value(QStringLiteral("directory")), QVariant(true));
    EXPECT_EQ(options->value(QStringLiteral("multiple")), QVariant(false));
    EXPECT_EQ(options->value(QStringLiteral("accept_label")).toString(), QStringLiteral("Choose"));
    EXPECT_EQ(options->value(QStringLiteral("current_folder")).toByteArray(),
              QByteArray("/home/user/Downloads/kelvra Exports", 36));  // with its NUL
    EXPECT_FALSE(choice.has_value());

    ASSERT_TRUE(portal->emitSignalFrom(kPortalPath, requestPrefix() + token, kRequest,
                                       QStringLiteral("Response"), QStringLiteral("ua{sv}"),
                                       {c.response, c.results}))
        << portal->errorText().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&choice] { return choice.has_value(); }, 5000));
    EXPECT_EQ(choice->status, c.status);
    EXPECT_EQ(choice->path, c.path);
    EXPECT_EQ(choice->errorText.isEmpty(), c.status != FolderChoiceStatus::failed);
  }
}

TEST_F(PortalFolderChooserTest, AResponseBeforeTheReplyIsNotLost) {
  // The portal may answer on the request before its reply to OpenFile arrives.
  auto portal = startPortal(
      QStringLiteral(
          "p = dbus.ObjectPath('%1' + args[2]['handle_token'])\n"
          "self.EmitSignalDetailed('org.freedesktop.portal.Request', 'Response', 'ua{sv}',"
          " [dbus.UInt32(0), {'uris': dbus.Array(['file:///srv/quick'], signature='s')}], {'path': "
          "p})\n"
          "ret = p")
          .arg(requestPrefix()));
  ASSERT_TRUE(portal->isRunning()) << portal->errorText().toStdString();
  PortalFolderChooser chooser(QDBusConnection::sessionBus());
  std::optional<FolderChoice> choice;
  chooser.chooseFolder({QStringLiteral("Choose"), {}, {}},
                       [&choice](const FolderChoice& answer) { choice = answer; });
  ASSERT_TRUE(QTest::qWaitFor([&choice] { return choice.has_value(); }, 5000));
  EXPECT_EQ(choice->status, FolderChoiceStatus::chosen);
  EXPECT_EQ(choice->path, QStringLiteral("/srv/quick"));
}

TEST_F(PortalFolderChooserTest, IgnoresResponsesFromOtherSenders) {
  auto portal = startPortal(answerOnPredictedPath());
  ASSERT_TRUE(portal->isRunning()) << portal->errorText().toStdString();
  PortalFolderChooser chooser(QDBusConnection::sessionBus());
  std::optional<FolderChoice> choice;
  chooser.chooseFolder({QStringLiteral("Choose"), {}, {}},
                       [&choice](const FolderChoice& answer) { choice = answer; });
  const auto options = openFileOptions(*portal);
  ASSERT_TRUE(options.has_value());
  const QString requestPath =
      requestPrefix() + options->value(QStringLiteral("handle_token")).toString();

  auto impostor =
      QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("impostor"));
  ASSERT_TRUE(impostor.isConnected());
  auto fake = QDBusMessage::createSignal(requestPath, kRequest, QStringLiteral("Response"));
  fake << 0u
       << QVariantMap{
              {QStringLiteral("uris"), QStringList{QStringLiteral("file:///home/user/.ssh")}}};
  ASSERT_TRUE(impostor.send(fake));
  QTest::qWait(200);
  EXPECT_FALSE(choice.has_value());

  ASSERT_TRUE(portal->emitSignalFrom(kPortalPath, requestPath, kRequest, QStringLiteral("Response"),
                                     QStringLiteral("ua{sv}"), {1u, QVariantMap()}));
  ASSERT_TRUE(QTest::qWaitFor([&choice] { return choice.has_value(); }, 5000));
  EXPECT_EQ(choice->status, FolderChoiceStatus::cancelled);
  QDBusConnection::disconnectFromBus(QStringLiteral("impostor"));
}

TEST_F(PortalFolderChooserTest, FollowsAPortalThatPicksItsOwnRequestPath) {
  const QString ownPath = QStringLiteral("/org/freedesktop/portal/desktop/request/legacy/r1");
  auto portal = startPortal(QStringLiteral("ret = dbus.ObjectPath('%1')").arg(ownPath));
  ASSERT_TRUE(portal->isRunning()) << portal->errorText().toStdString();
  PortalFolderChooser chooser(QDBusConnection::sessionBus());
  std::optional<FolderChoice> choice;
  chooser.chooseFolder({QStringLiteral("Choose"), {}, {}},
                       [&choice](const FolderChoice& answer) { choice = answer; });
  ASSERT_TRUE(QTest::qWaitFor(
      [this, &ownPath] { return logged("The portal answers on " + ownPath.toStdString()); }, 5000));
  ASSERT_TRUE(portal->emitSignalFrom(kPortalPath, ownPath, kRequest, QStringLiteral("Response"),
                                     QStringLiteral("ua{sv}"), {1u, QVariantMap()}));
  ASSERT_TRUE(QTest::qWaitFor([&choice] { return choice.has_value(); }, 5000));
  EXPECT_EQ(choice->status, FolderChoiceStatus::cancelled);
}

TEST_F(PortalFolderChooserTest, ReportsNoPortalWhenNoneAnswers) {
  const bool activatable =
      QDBusConnection::sessionBus().interface()->activatableServiceNames().value().contains(
          kPortal);
  const struct {
    const char* name;
    bool startMock;
    const char* openFileCode;
  } cases[] = {
      {"no owner", false, ""},
      {"no FileChooser", true,
       "raise dbus.exceptions.DBusException('no backend', "
       "name='org.freedesktop.DBus.Error.UnknownMethod')"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.startMock && activatable) {
      std::cerr << "skipped \"no owner\": this bus can start a portal\n";
      continue;
    }
    std::unique_ptr<DbusMockProcess> portal;
    if (c.startMock) {
      portal = startPortal(QString::fromLatin1(c.openFileCode));
      ASSERT_TRUE(portal->isRunning()) << portal->errorText().toStdString();
    }
    PortalFolderChooser chooser(QDBusConnection::sessionBus());
    std::optional<FolderChoice> choice;
    chooser.chooseFolder({QStringLiteral("Choose"), {}, {}},
                         [&choice](const FolderChoice& answer) { choice = answer; });
    EXPECT_FALSE(choice.has_value()) << "answered from inside chooseFolder()";
    ASSERT_TRUE(QTest::qWaitFor([&choice] { return choice.has_value(); }, 5000));
    EXPECT_EQ(choice->status, FolderChoiceStatus::noPortal);
  }
}

TEST_F(PortalFolderChooserTest, DestroyingTheChooserClosesTheDialogSilently) {
  // This portal also creates the Request object, so Close can be seen.
  auto portal = startPortal(
      QStringLiteral(
          "p = '%1' + args[2]['handle_token']\n"
          "self.AddObject(p, 'org.freedesktop.portal.Request', {}, [('Close', '', '', '')])\n"
          "ret = dbus.ObjectPath(p)")
          .arg(requestPrefix()));
  ASSERT_TRUE(portal->isRunning()) << portal->errorText().toStdString();
  bool called = false;
  QString requestPath;
  {
    PortalFolderChooser chooser(QDBusConnection::sessionBus());
    chooser.chooseFolder({QStringLiteral("Choose"), {}, {}},
                         [&called](const FolderChoice&) { called = true; });
    const auto options = openFileOptions(*portal);
    ASSERT_TRUE(options.has_value());
    requestPath = requestPrefix() + options->value(QStringLiteral("handle_token")).toString();
  }
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return !portal->methodCalls(requestPath, QStringLiteral("Close")).isEmpty(); }, 5000))
      << portal->errorText().toStdString();
  ASSERT_TRUE(portal->emitSignalFrom(kPortalPath, requestPath, kRequest, QStringLiteral("Response"),
                                     QStringLiteral("ua{sv}"), {2u, QVariantMap()}));
  QTest::qWait(200);
  EXPECT_FALSE(called);
}

TEST(PortalFolderChooserUrisTest, OnlyLocalFoldersAreChosen) {
  const struct {
    QStringList uris;
    FolderChoiceStatus status;
    QString path;
  } cases[] = {
      {{QStringLiteral("file:///home/user/My%20Exports")},
       FolderChoiceStatus::chosen,
       QStringLiteral("/home/user/My Exports")},
      {{QStringLiteral("file:///srv/data/")},
       FolderChoiceStatus::chosen,
       QStringLiteral("/srv/data")},
      {{QStringLiteral("file://localhost/srv/data")},
       FolderChoiceStatus::chosen,
       QStringLiteral("/srv/data")},
      {{QStringLiteral("file:///tmp/%C3%BC"), QStringLiteral("file:///other")},
       FolderChoiceStatus::chosen,
       QStringLiteral("/tmp/ü")},
      {{QStringLiteral("file://server/share")}, FolderChoiceStatus::failed, QString()},
      {{QStringLiteral("sftp://host/home/user")}, FolderChoiceStatus::failed, QString()},
      {{QStringLiteral("/home/user")}, FolderChoiceStatus::failed, QString()},
      {{QStringLiteral("file:relative")}, FolderChoiceStatus::failed, QString()},
      {{QString()}, FolderChoiceStatus::failed, QString()},
      {{}, FolderChoiceStatus::failed, QString()},
  };
  for (const auto& c : cases) {
    const FolderChoice choice = PortalFolderChooser::choiceFromUris(c.uris);
    EXPECT_EQ(choice.status, c.status) << c.uris.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(choice.path, c.path) << c.uris.join(QLatin1Char(' ')).toStdString();
  }
}

}  // namespace
}  // namespace kelvra::platform
