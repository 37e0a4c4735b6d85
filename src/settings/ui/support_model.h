#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

#include "settings/support_diagnostics.h"
#include "ui/screen/screen_context.h"

namespace kelvra::settings {

// The Support pane: the community invitation and the support e-mail draft,
// both handed to the desktop (the user's browser and mail program; none is
// assumed). A draft that does not open lands on the clipboard instead, and
// "Copy Diagnostics" puts it there at any time. A tile whose build setting
// is empty is not shown. Main thread.
class SupportModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Owned by SettingsScaffoldModel.")
  Q_PROPERTY(bool showsCommunityInvite READ showsCommunityInvite CONSTANT)
  Q_PROPERTY(bool showsEmailSupport READ showsEmailSupport CONSTANT)
  // "This build has no support contact configured." when neither is set.
  Q_PROPERTY(QString noContactText READ noContactText CONSTANT)
  Q_PROPERTY(QString footerText READ footerText CONSTANT)
  // What the last action did, when it needs saying.
  Q_PROPERTY(QString resultText READ resultText NOTIFY resultTextChanged)

 public:
  struct Dependencies {
    std::string communityInviteUrl;  // shown only when an https address
    std::string supportEmail;
    // Read at every press.
    std::function<SupportDiagnostics()> diagnostics;
  };
  // The build's settings and this machine's details.
  static Dependencies liveDependencies();

  explicit SupportModel(Dependencies dependencies, QObject* parent = nullptr);

  void setContext(ScreenContext* context) { m_context = context; }

  bool showsCommunityInvite() const;
  bool showsEmailSupport() const { return !m_dependencies.supportEmail.empty(); }
  QString noContactText() const;
  QString footerText() const;
  QString resultText() const { return m_resultText; }

  // The draft's address: "mailto:…?subject=…&body=…".
  QUrl supportEmailUrl() const;
  // Address, subject and body as one text for the clipboard.
  QString draftText() const;

  Q_INVOKABLE void openCommunityInvite();
  Q_INVOKABLE void openSupportEmail();
  Q_INVOKABLE void copyDiagnostics();

 Q_SIGNALS:
  void resultTextChanged();

 private:
  void setResultText(const QString& text);
  std::string body() const;

  Dependencies m_dependencies;
  QPointer<ScreenContext> m_context;
  QString m_resultText;
};

}  // namespace kelvra::settings
