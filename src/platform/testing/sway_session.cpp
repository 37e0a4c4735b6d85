#include "platform/testing/sway_session.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <cstdlib>
#include <functional>

namespace kelvra::platform::testing {

namespace {

constexpr int kWaitMs = 10000;

QByteArray swaymsg(const QStringList& arguments) {
  QProcess process;
  process.start(QStringLiteral("swaymsg"), arguments);
  if (!process.waitForFinished(kWaitMs)) {
    process.kill();
    process.waitForFinished();
    return {};
  }
  return process.readAllStandardOutput();
}

// Every window of the tree (nodes with an app id or a pid), depth first.
void collectWindows(const QJsonObject& node, std::vector<QJsonObject>& out) {
  if (node.contains(QStringLiteral("pid")) && node.value(QStringLiteral("type")) != QStringLiteral("workspace")) {
    out.push_back(node);
  }
  for (const auto* key : {"nodes", "floating_nodes"}) {
    for (const auto& child : node.value(QString::fromLatin1(key)).toArray()) collectWindows(child.toObject(), out);
  }
}

std::vector<QJsonObject> windows() {
  std::vector<QJsonObject> out;
  collectWindows(QJsonDocument::fromJson(swaymsg({QStringLiteral("-t"), QStringLiteral("get_tree")})).object(), out);
  return out;
}

bool waitFor(const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > kWaitMs) return done();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(20);
  }
  return true;
}

}  // namespace

SwaySession::SwaySession() = default;

SwaySession::~SwaySession() {
  for (auto& window : m_windows) {
    window->kill();
    window->waitForFinished(kWaitMs);
  }
  if (m_server) {
    m_server->kill();
    m_server->waitForFinished(kWaitMs);
  }
}

bool SwaySession::isRunning() const {
  if (!std::getenv("WAYLAND_DISPLAY") || !std::getenv("SWAYSOCK")) return false;
  return !swaymsg({QStringLiteral("-t"), QStringLiteral("get_version")}).isEmpty();
}

bool SwaySession::startWindow(const QString& program, const QStringList& arguments, const QString& appId) {
  const int before = windowCount(appId);
  auto process = std::make_unique<QProcess>();
  process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process->setStandardOutputFile(QProcess::nullDevice());
  process->start(program, arguments);
  if (!process->waitForStarted(kWaitMs)) return false;
  m_windows.push_back(std::move(process));
  return waitFor([&] { return windowCount(appId) > before && focusedAppId() == appId; });
}

bool SwaySession::openWindow(const QString& appId) {
  // A terminal that runs nothing but a sleep: a real xdg-shell toplevel.
  return startWindow(QStringLiteral("foot"),
                     {QStringLiteral("--app-id=") + appId, QStringLiteral("--"), QStringLiteral("sleep"),
                      QStringLiteral("600")},
                     appId);
}

bool SwaySession::openWindowInSharedProcess(const QString& appId) {
  if (!m_server) {
    m_serverSocket = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR")) + QStringLiteral("/kelvra-test-foot.sock");
    m_server = std::make_unique<QProcess>();
    m_server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_server->setStandardOutputFile(QProcess::nullDevice());
    m_server->start(QStringLiteral("foot"), {QStringLiteral("--server=") + m_serverSocket});
    if (!m_server->waitForStarted(kWaitMs)) return false;
    if (!waitFor([&] { return QFileInfo::exists(m_serverSocket); })) return false;
  }
  return startWindow(QStringLiteral("footclient"),
                     {QStringLiteral("--server-socket=") + m_serverSocket, QStringLiteral("--app-id=") + appId,
                      QStringLiteral("--"), QStringLiteral("sleep"), QStringLiteral("600")},
                     appId);
}

bool SwaySession::command(const QString& text) const {
  const auto reply = QJsonDocument::fromJson(swaymsg({text})).array();
  if (reply.isEmpty()) return false;
  for (const auto& result : reply) {
    if (!result.toObject().value(QStringLiteral("success")).toBool()) return false;
  }
  return true;
}

bool SwaySession::focus(const QString& appId) {
  // Test app ids are plain names; sway's criteria quote them.
  if (!command(QStringLiteral("[app_id=\"%1\"] focus").arg(appId))) return false;
  return waitFor([&] { return focusedAppId() == appId; });
}

QString SwaySession::focusedAppId() const {
  for (const auto& window : windows()) {
    if (window.value(QStringLiteral("focused")).toBool()) return window.value(QStringLiteral("app_id")).toString();
  }
  return {};
}

qint64 SwaySession::pidOf(const QString& appId) const {
  for (const auto& window : windows()) {
    if (window.value(QStringLiteral("app_id")).toString() == appId) {
      return window.value(QStringLiteral("pid")).toInteger();
    }
  }
  return 0;
}

bool SwaySession::isInScratchpad(const QString& appId) const {
  const auto root = QJsonDocument::fromJson(swaymsg({QStringLiteral("-t"), QStringLiteral("get_tree")})).object();
  std::function<bool(const QJsonObject&)> search = [&](const QJsonObject& node) {
    if (node.value(QStringLiteral("name")) == QStringLiteral("__i3_scratch")) {
      std::vector<QJsonObject> hidden;
      collectWindows(node, hidden);
      for (const auto& window : hidden) {
        if (window.value(QStringLiteral("app_id")).toString() == appId) return true;
      }
      return false;
    }
    for (const auto& child : node.value(QStringLiteral("nodes")).toArray()) {
      if (search(child.toObject())) return true;
    }
    return false;
  };
  return search(root);
}

int SwaySession::windowCount(const QString& appId) const {
  int count = 0;
  for (const auto& window : windows()) {
    if (window.value(QStringLiteral("app_id")).toString() == appId) ++count;
  }
  return count;
}

}  // namespace kelvra::platform::testing
