#include "settings/ui/cli_access_model.h"

#include <pwd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <cstdlib>
#include <exception>

#include "base/log.h"
#include "base/paths.h"

namespace kelvra::settings {
namespace {

QString q(std::string_view text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

constexpr std::chrono::milliseconds kCopiedFor{1500};

}  // namespace

CLIAccessModel::Dependencies CLIAccessModel::liveDependencies() {
  Dependencies dependencies;
  dependencies.locations = [] {
    CLIIntegrationService::Locations locations;
    locations.resourcesFolder =
        resolveResourcesFolder(QCoreApplication::applicationDirPath().toStdString());
    locations.home = homeDirectory();
    if (const char* path = std::getenv("PATH")) locations.searchPath = path;
    std::error_code error;
    locations.workingDirectory = std::filesystem::current_path(error);
    return locations;
  };
  dependencies.loginShell = []() -> std::string {
    if (const char* shell = std::getenv("SHELL"); shell && *shell) return shell;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_shell)
      return entry->pw_shell;
    return {};
  };
  return dependencies;
}

CLIAccessModel::CLIAccessModel(Dependencies dependencies, QObject* parent)
    : QObject(parent), m_dependencies(std::move(dependencies)) {
  if (!m_dependencies.later) {
    m_dependencies.later = [this](std::chrono::milliseconds delay, std::function<void()> job) {
      QTimer::singleShot(delay, this, std::move(job));
    };
  }
}

void CLIAccessModel::setContext(ScreenContext* context) {
  m_context = context;
}

CLIIntegrationService CLIAccessModel::service() const {
  return CLIIntegrationService(m_dependencies.locations ? m_dependencies.locations()
                                                        : CLIIntegrationService::Locations{});
}

void CLIAccessModel::refresh() {
  const auto links = service();
  m_status = links.status();
  m_linkIsOwn = links.inspectInstallLink() == LinkInspection::ownLink;
  m_onPath = links.isInstallDirectoryOnPath();
  m_skills = links.bundledSkillsDirectory();
  m_linkPath = links.linkPath();
  m_snippet =
      shellPathSnippet(m_dependencies.loginShell ? m_dependencies.loginShell() : std::string());
  Q_EMIT statusChanged();
}

QString CLIAccessModel::status() const {
  switch (m_status.state) {
    case CLIInstallState::installed:
      return QStringLiteral("installed");
    case CLIInstallState::notInstalled:
      return QStringLiteral("notInstalled");
    case CLIInstallState::missingBinary:
      return QStringLiteral("missingBinary");
    case CLIInstallState::conflict:
      return QStringLiteral("conflict");
  }
  return {};
}

QString CLIAccessModel::statusText() const {
  return QString::fromStdString(cliStatusText(m_status));
}
QString CLIAccessModel::statusSymbol() const {
  return q(cliStatusSymbol(m_status.state));
}
QString CLIAccessModel::statusTint() const {
  return q(cliStatusTint(m_status.state));
}
QString CLIAccessModel::statusCardDetail() const {
  return q(cliStatusCardDetail(m_status.state));
}
QString CLIAccessModel::statusCardValue() const {
  return q(cliStatusCardValue(m_status.state));
}

QString CLIAccessModel::installTitle() const {
  return m_status.state == CLIInstallState::installed ? QStringLiteral("Repair")
                                                      : QStringLiteral("Install");
}

QString CLIAccessModel::pathWarningDescription() const {
  return m_snippet.needsNewLogin ? QStringLiteral(
                                       "If `kelvra` is not found in a terminal, add the install "
                                       "directory to your shell "
                                       "profile, then log in again:")
                                 : QStringLiteral(
                                       "If `kelvra` is not found in a terminal, add the install "
                                       "directory to your shell "
                                       "profile:");
}

QString CLIAccessModel::agentPrompt() const {
  return m_skills ? QString::fromStdString(agentSkillsPrompt(*m_skills)) : QString();
}

QString CLIAccessModel::tryItCommands() {
  return q(settings::tryItCommands());
}

void CLIAccessModel::install() {
  try {
    const auto links = service();
    links.install();
    setMessage(QStringLiteral("Installed at ") + QString::fromStdString(links.linkPath().string()));
  } catch (const std::exception& error) {
    logLine("CLIIntegration", std::string("Install failed: ") + error.what(), LogLevel::Warning);
    setMessage(QString::fromStdString(error.what()));
  }
  refresh();
}

void CLIAccessModel::uninstall() {
  try {
    service().uninstall();
    setMessage(QStringLiteral("Removed kelvra from ~/.local/bin."));
  } catch (const std::exception& error) {
    logLine("CLIIntegration", std::string("Uninstall failed: ") + error.what(), LogLevel::Warning);
    setMessage(QString::fromStdString(error.what()));
  }
  refresh();
}

void CLIAccessModel::setMessage(const QString& message) {
  m_message = message;
  Q_EMIT statusMessageChanged();
}

void CLIAccessModel::copy(const QString& text, bool CLIAccessModel::*flag) {
  if (m_context) m_context->copyToClipboard(text);
  this->*flag = true;
  Q_EMIT copiedChanged();
  // Each copy lowers its flag 1.5 s later; a later copy does not extend it.
  QPointer<CLIAccessModel> self(this);
  m_dependencies.later(kCopiedFor, [self, flag] {
    if (!self) return;
    self->*flag = false;
    Q_EMIT self->copiedChanged();
  });
}

void CLIAccessModel::copyShellLine() {
  copy(shellLine(), &CLIAccessModel::m_pathSnippetCopied);
}

void CLIAccessModel::copySkillsPath() {
  if (m_skills) copy(skillsDirectory(), &CLIAccessModel::m_skillsPathCopied);
}

void CLIAccessModel::copySkillsPrompt() {
  if (m_skills) copy(agentPrompt(), &CLIAccessModel::m_skillsPromptCopied);
}

void CLIAccessModel::revealSkillsFolder() {
  if (m_context && m_skills) m_context->revealFile(skillsDirectory());
}

QStringList CLIAccessModel::symbolNames() {
  QStringList names;
  for (auto state : {CLIInstallState::installed, CLIInstallState::notInstalled,
                     CLIInstallState::missingBinary, CLIInstallState::conflict}) {
    names.append(q(cliStatusSymbol(state)));
  }
  return names;
}

}  // namespace kelvra::settings
