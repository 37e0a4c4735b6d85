#include "settings/ui/support_model.h"

#include <QLocale>
#include <QSysInfo>

#include "base/build_info.h"
#include "base/log.h"
#include "store/device_info.h"

namespace kelvra::settings {

SupportModel::Dependencies SupportModel::liveDependencies() {
  Dependencies dependencies;
  dependencies.communityInviteUrl = buildInfo().communityInviteUrl;
  dependencies.supportEmail = buildInfo().supportEmail;
  dependencies.diagnostics = [] {
    const DeviceInfo device = DeviceInfo::current();
    SupportDiagnostics diagnostics;
    diagnostics.version = buildInfo().version;
    diagnostics.build = buildInfo().buildNumber;
    diagnostics.osVersion = device.osVersion;
    diagnostics.deviceName = device.name;
    diagnostics.deviceModel = device.model;
    diagnostics.architecture = QSysInfo::buildCpuArchitecture().toStdString();
    diagnostics.locale = QLocale::system().name().toStdString();
    return diagnostics;
  };
  return dependencies;
}

SupportModel::SupportModel(Dependencies dependencies, QObject* parent)
    : QObject(parent), m_dependencies(std::move(dependencies)) {}

bool SupportModel::showsCommunityInvite() const {
  const QUrl url(QString::fromStdString(m_dependencies.communityInviteUrl), QUrl::StrictMode);
  return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

QString SupportModel::noContactText() const {
  return showsCommunityInvite() || showsEmailSupport()
             ? QString()
             : QStringLiteral("This build has no support contact configured.");
}

QString SupportModel::footerText() const {
  if (!showsEmailSupport()) return {};
  return QStringLiteral("Email goes to ") + QString::fromStdString(m_dependencies.supportEmail) +
         QStringLiteral(
             ". Diagnostics are inserted into the draft so you can review or remove anything "
             "before "
             "sending.");
}

std::string SupportModel::body() const {
  return supportDiagnosticsBody(m_dependencies.diagnostics ? m_dependencies.diagnostics()
                                                           : SupportDiagnostics{});
}

QUrl SupportModel::supportEmailUrl() const {
  return QUrl::fromEncoded(QByteArray::fromStdString(settings::supportEmailUrl(
                               m_dependencies.supportEmail, kSupportEmailSubject, body())),
                           QUrl::StrictMode);
}

QString SupportModel::draftText() const {
  QString text;
  if (showsEmailSupport())
    text += QStringLiteral("To: ") + QString::fromStdString(m_dependencies.supportEmail) + u'\n';
  text += QStringLiteral("Subject: ") + QString::fromUtf8(kSupportEmailSubject) +
          QStringLiteral("\n\n");
  return text + QString::fromStdString(body());
}

void SupportModel::openCommunityInvite() {
  if (!showsCommunityInvite() || !m_context || !m_context->urlOpener()) return;
  const auto result =
      m_context->urlOpener()->open(QUrl(QString::fromStdString(m_dependencies.communityInviteUrl)));
  setResultText(platform::urlOpenResultText(result));
}

void SupportModel::openSupportEmail() {
  if (!showsEmailSupport() || !m_context) return;
  const QUrl url = supportEmailUrl();
  const auto result = m_context->urlOpener() && url.isValid() ? m_context->urlOpener()->open(url)
                                                              : platform::UrlOpenResult::failed;
  if (result == platform::UrlOpenResult::opened) {
    setResultText({});
    return;
  }
  logLine("Support", "The e-mail draft did not open; copied it to the clipboard",
          LogLevel::Warning);
  m_context->copyToClipboard(draftText());
  setResultText(QStringLiteral(
      "No mail program opened the draft, so it is on the clipboard: address, subject and "
      "diagnostics."));
}

void SupportModel::copyDiagnostics() {
  if (!m_context) return;
  m_context->copyToClipboard(draftText());
  setResultText(QStringLiteral("The support draft is on the clipboard."));
}

void SupportModel::setResultText(const QString& text) {
  if (text == m_resultText) return;
  m_resultText = text;
  Q_EMIT resultTextChanged();
}

}  // namespace kelvra::settings
