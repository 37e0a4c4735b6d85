#include "app/qml_message_guard.h"

#include <QString>

#include "base/log.h"

namespace kelvra {
namespace {

std::atomic<int> g_warnings{0};

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  LogLevel level = LogLevel::Info;
  switch (type) {
    case QtDebugMsg: level = LogLevel::Debug; break;
    case QtInfoMsg: level = LogLevel::Info; break;
    case QtWarningMsg:
    case QtCriticalMsg:
    case QtFatalMsg:
      level = type == QtWarningMsg ? LogLevel::Warning : LogLevel::Error;
      ++g_warnings;
      break;
  }
  const char* category = context.category && *context.category ? context.category : "qt";
  logLine(category, message.toStdString(), level);
}

}  // namespace

QmlMessageGuard::QmlMessageGuard() : m_previous(qInstallMessageHandler(handleMessage)) { g_warnings = 0; }

QmlMessageGuard::~QmlMessageGuard() { qInstallMessageHandler(m_previous); }

int QmlMessageGuard::warningCount() const { return g_warnings.load(); }

}  // namespace kelvra
