#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

#include "settings/cli_integration_service.h"
#include "settings/settings_texts.h"
#include "ui/screen/screen_context.h"

namespace kelvra::settings {

// Runs `job` on the main thread after `delay`; nothing cancels it.
using DelayedCall = std::function<void(std::chrono::milliseconds delay, std::function<void()> job)>;

// The command-line access pane: the link's status, install, repair and
// uninstall, the PATH warning with the line for the user's login shell, and
// the skills folder and agent prompt handed over through the clipboard and
// the file manager. The link service answers with a few lstat calls, so
// everything runs on the main thread. Main thread.
class CLIAccessModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Owned by SettingsScaffoldModel.")
  // "installed", "notInstalled", "missingBinary" or "conflict".
  Q_PROPERTY(QString status READ status NOTIFY statusChanged)
  Q_PROPERTY(QString statusText READ statusText NOTIFY statusChanged)
  Q_PROPERTY(QString statusSymbol READ statusSymbol NOTIFY statusChanged)
  // A theme role name: "positive", "warning" or "danger".
  Q_PROPERTY(QString statusTint READ statusTint NOTIFY statusChanged)
  // The status card's and the Integrations card's row.
  Q_PROPERTY(QString statusCardDetail READ statusCardDetail NOTIFY statusChanged)
  Q_PROPERTY(QString statusCardValue READ statusCardValue NOTIFY statusChanged)
  Q_PROPERTY(QString installTitle READ installTitle NOTIFY statusChanged)
  Q_PROPERTY(bool installEnabled READ installEnabled NOTIFY statusChanged)
  // Whenever the link is ours, also while the tool is missing.
  Q_PROPERTY(bool uninstallVisible READ uninstallVisible NOTIFY statusChanged)
  Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY statusMessageChanged)
  Q_PROPERTY(bool installDirectoryOnPath READ installDirectoryOnPath NOTIFY statusChanged)
  Q_PROPERTY(QString shellLine READ shellLine NOTIFY statusChanged)
  Q_PROPERTY(QString pathWarningDescription READ pathWarningDescription NOTIFY statusChanged)
  // Empty when the installation has no skills folder.
  Q_PROPERTY(QString skillsDirectory READ skillsDirectory NOTIFY statusChanged)
  Q_PROPERTY(QString agentPrompt READ agentPrompt NOTIFY statusChanged)
  Q_PROPERTY(QString tryItCommands READ tryItCommands CONSTANT)
  Q_PROPERTY(bool pathSnippetCopied READ pathSnippetCopied NOTIFY copiedChanged)
  Q_PROPERTY(bool skillsPathCopied READ skillsPathCopied NOTIFY copiedChanged)
  Q_PROPERTY(bool skillsPromptCopied READ skillsPromptCopied NOTIFY copiedChanged)

 public:
  struct Dependencies {
    // Read afresh at every refresh.
    std::function<CLIIntegrationService::Locations()> locations;
    // $SHELL, else the password database.
    std::function<std::string()> loginShell;
    DelayedCall later;
  };
  // The running installation, the user's home and PATH, QTimer.
  static Dependencies liveDependencies();

  explicit CLIAccessModel(Dependencies dependencies, QObject* parent = nullptr);

  void setContext(ScreenContext* context);

  CLIInstallStatus installStatus() const { return m_status; }
  QString status() const;
  QString statusText() const;
  QString statusSymbol() const;
  QString statusTint() const;
  QString statusCardDetail() const;
  QString statusCardValue() const;
  QString installTitle() const;
  bool installEnabled() const { return m_status.state != CLIInstallState::missingBinary; }
  bool uninstallVisible() const { return m_linkIsOwn; }
  QString statusMessage() const { return m_message; }
  bool installDirectoryOnPath() const { return m_onPath; }
  QString shellLine() const { return QString::fromStdString(m_snippet.command); }
  QString pathWarningDescription() const;
  QString skillsDirectory() const {
    return m_skills ? QString::fromStdString(m_skills->string()) : QString();
  }
  QString agentPrompt() const;
  static QString tryItCommands();
  bool pathSnippetCopied() const { return m_pathSnippetCopied; }
  bool skillsPathCopied() const { return m_skillsPathCopied; }
  bool skillsPromptCopied() const { return m_skillsPromptCopied; }

  // Status, PATH test and skills folder read again.
  Q_INVOKABLE void refresh();
  // Install or repair; the result text goes under the status line.
  Q_INVOKABLE void install();
  Q_INVOKABLE void uninstall();
  Q_INVOKABLE void copyShellLine();
  Q_INVOKABLE void copySkillsPath();
  Q_INVOKABLE void copySkillsPrompt();
  Q_INVOKABLE void revealSkillsFolder();

  static QStringList symbolNames();

 Q_SIGNALS:
  void statusChanged();
  void statusMessageChanged();
  void copiedChanged();

 private:
  CLIIntegrationService service() const;
  void setMessage(const QString& message);
  // Copies `text`, raises `flag` and lowers it 1.5 s later.
  void copy(const QString& text, bool CLIAccessModel::*flag);

  QPointer<ScreenContext> m_context;
  Dependencies m_dependencies;
  CLIInstallStatus m_status;
  bool m_linkIsOwn = false;
  bool m_onPath = false;
  std::optional<std::filesystem::path> m_skills;
  std::filesystem::path m_linkPath;
  ShellPathSnippet m_snippet;
  QString m_message;
  bool m_pathSnippetCopied = false;
  bool m_skillsPathCopied = false;
  bool m_skillsPromptCopied = false;
};

}  // namespace kelvra::settings
