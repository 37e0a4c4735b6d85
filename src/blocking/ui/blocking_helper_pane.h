#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

#include "blocking/ui/blocking_view_model.h"

namespace kelvra {

class BlockingScreenModel;

// The helper card: whether whole-site website blocks can reach the hosts
// file, and the one-time installation (or upgrade, or repair) of the root
// helper that writes it.
class BlockingHelperPane : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The blocking screen owns its panes.")
  Q_PROPERTY(bool showsCard READ showsCard NOTIFY changed)
  Q_PROPERTY(QString symbol READ symbol NOTIFY changed)
  Q_PROPERTY(QString tone READ tone NOTIFY changed)  // "positive", "warning", "danger"
  Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
  // Why the helper asks for an upgrade, as the helper's status says (plain
  // text); empty when it says nothing or asks for none.
  Q_PROPERTY(QString problemText READ problemText NOTIFY changed)
  // What website blocks do to the whole computer, whenever the card speaks
  // of them; empty otherwise.
  Q_PROPERTY(QString machineNote READ machineNote NOTIFY changed)
  Q_PROPERTY(QString actionTitle READ actionTitle NOTIFY changed)  // empty: no button
  Q_PROPERTY(bool isInstalling READ isInstalling NOTIFY changed)
  Q_PROPERTY(QString setupStatus READ setupStatus NOTIFY changed)
  // What the failed installation's command printed, for the card's
  // "Details" only (plain text); empty when there is nothing to show.
  Q_PROPERTY(QString setupDetails READ setupDetails NOTIFY changed)

 public:
  explicit BlockingHelperPane(BlockingScreenModel& screen);

  bool showsCard() const;
  QString symbol() const;
  QString tone() const;
  QString statusText() const;
  QString problemText() const;
  QString machineNote() const;
  QString actionTitle() const;
  bool isInstalling() const { return m_isInstalling; }
  QString setupStatus() const { return m_setupStatus; }
  QString setupDetails() const { return m_setupDetails; }

  // Every symbol name the card can show.
  static QStringList symbolNames();

  // Installs, upgrades or repairs the helper, then reconciles, reloads and
  // refreshes the diagnostics. Its message (setupStatus) leaves once the
  // card or the helper's state changes after that reload.
  Q_INVOKABLE void installHelper();

 Q_SIGNALS:
  void changed();

 private:
  void update();
  void reset();
  // No website block yet, but the helper is not ready for the first one:
  // the card offers the set-up (or upgrade) now (live only).
  bool offersEarlySetup() const;

  BlockingScreenModel& m_screen;
  BlockingHelperSummary m_summary;
  // What the card and the helper were once an installation's reload came
  // back; the installation's message stays only while they still are.
  using SetupContext = std::pair<BlockingHelperSummary::Kind, DomainBlockHelperInstallState>;
  SetupContext currentContext() const;

  bool m_isInstalling = false;
  QString m_setupStatus;
  QString m_setupDetails;
  std::optional<SetupContext> m_setupContext;
};

}  // namespace kelvra
