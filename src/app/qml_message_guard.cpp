#include "app/qml_message_guard.h"

#include <atomic>
#include <cctype>
#include <mutex>
#include <string_view>

#include "base/log.h"

namespace kelvra {
namespace {

std::atomic<int> g_warnings{0};
std::mutex g_firstMutex;
std::string g_first;

bool isWordCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// A QML or JavaScript source as the engine names it: qrc:/…/Main.qml,
// file:///…/View.qml:12:5, https://…/lib.mjs. Plain string work: messages
// come from any thread.
bool namesQmlSource(std::string_view text) {
  for (std::string_view scheme : {"qrc:", "file:", "http:", "https:"}) {
    for (auto at = text.find(scheme); at != std::string_view::npos;
         at = text.find(scheme, at + 1)) {
      if (at > 0 && isWordCharacter(text[at - 1])) continue;
      const auto end = text.find_first_of(" \t\n\"'", at);
      const auto url =
          text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
      for (std::string_view suffix : {".qml", ".js", ".mjs"}) {
        for (auto dot = url.find(suffix); dot != std::string_view::npos;
             dot = url.find(suffix, dot + 1)) {
          const auto after = dot + suffix.size();
          if (after == url.size() || !isWordCharacter(url[after])) return true;
        }
      }
    }
  }
  return false;
}

bool namesQmlSource(const QString& text) {
  const std::string utf8 = text.toStdString();
  return namesQmlSource(std::string_view(utf8));
}

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  LogLevel level = LogLevel::Info;
  switch (type) {
    case QtDebugMsg:
      level = LogLevel::Debug;
      break;
    case QtInfoMsg:
      level = LogLevel::Info;
      break;
    case QtWarningMsg:
      level = LogLevel::Warning;
      break;
    case QtCriticalMsg:
    case QtFatalMsg:
      level = LogLevel::Error;
      break;
  }
  if (QmlMessageGuard::isQmlWarning(type, context.file, message) && g_warnings++ == 0) {
    const QString origin = context.file && !namesQmlSource(message)
                               ? QString::fromUtf8(context.file) + QLatin1Char(':') +
                                     QString::number(context.line) + QStringLiteral(": ")
                               : QString();
    std::lock_guard lock(g_firstMutex);
    g_first = QString(origin + message).toStdString();
  }
  const char* category = context.category && *context.category ? context.category : "qt";
  logLine(category, message.toStdString(), level);
}

}  // namespace

QmlMessageGuard::QmlMessageGuard() : m_previous(qInstallMessageHandler(handleMessage)) {
  g_warnings = 0;
  std::lock_guard lock(g_firstMutex);
  g_first.clear();
}

QmlMessageGuard::~QmlMessageGuard() {
  qInstallMessageHandler(m_previous);
}

int QmlMessageGuard::warningCount() const {
  return g_warnings.load();
}

std::string QmlMessageGuard::failureReason() const {
  const int count = warningCount();
  if (count == 0) return {};
  std::lock_guard lock(g_firstMutex);
  return std::to_string(count) + " QML warning(s), the first: " + g_first;
}

bool QmlMessageGuard::isQmlWarning(QtMsgType type, const char* file, const QString& message) {
  if (type == QtDebugMsg || type == QtInfoMsg) return false;
  return (file && namesQmlSource(std::string_view(file))) || namesQmlSource(message);
}

}  // namespace kelvra
