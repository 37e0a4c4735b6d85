#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "base/clock.h"
#include "base/qt/executors.h"
#include "blocking/ui/block_input_check.h"
#include "blocking/ui/block_list_items.h"
#include "blocking/ui/block_list_model.h"
#include "blocking/ui/blocking_view_model.h"
#include "ui/screen/screen_context.h"
#include "ui/screen/screen_load_runner.h"

namespace kelvra {

// The blocking screen's view model. It keeps the rules, states and blocks in
// force as last read, the add form, the helper and safety cards and the
// block list's lines, and runs the user's changes.
//
// Threads: every store and helper-status call runs on the screen's own
// serial queue "kelvra.blocking-screen" (reloads through the load runner on
// that queue, changes directly), in the scope screen(blocking); results come
// back to the main thread and are applied in place. A switch or delete shows
// at once and keeps the user's value until its own result arrives, so an
// older reload cannot undo it; a failed change springs back with its error.
// Reconciles of whole-site blocks run on the environment's block-state
// queue, one at a time, requests made meanwhile sharing the next run.
// Diagnostics run on the background pool, the newest run's report kept.
// A live/demo switch starts over, and results from before it are dropped.
class BlockingScreenModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(kelvra::ScreenContext* context READ context WRITE setContext NOTIFY contextChanged)
  Q_PROPERTY(kelvra::BlockListModel* blockList READ blockList CONSTANT)
  Q_PROPERTY(bool isDemo READ isDemo NOTIFY contextChanged)
  Q_PROPERTY(bool hasLoaded READ hasLoaded NOTIFY listChanged)
  Q_PROPERTY(bool isListEmpty READ isListEmpty NOTIFY listChanged)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
  // The header's lines: the last load's or change's error, then a failed
  // reconcile's, which stays until a reconcile succeeds.
  Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY messagesChanged)
  Q_PROPERTY(QString syncErrorMessage READ syncErrorMessage NOTIFY messagesChanged)

  // The add form. The fields keep what is typed; the check follows typing.
  Q_PROPERTY(QString targetType READ targetType NOTIFY formChanged)
  Q_PROPERTY(QString targetValue READ targetValue NOTIFY formChanged)
  Q_PROPERTY(QString displayName READ displayName NOTIFY formChanged)
  Q_PROPERTY(QString valueCaption READ valueCaption NOTIFY formChanged)
  Q_PROPERTY(bool canAdd READ canAdd NOTIFY formChanged)
  Q_PROPERTY(QString valueError READ valueError NOTIFY formCheckChanged)
  Q_PROPERTY(QString valueNote READ valueNote NOTIFY formCheckChanged)
  Q_PROPERTY(QString nameError READ nameError NOTIFY formCheckChanged)
  // Installed apps matching what is typed: [{id, name}].
  Q_PROPERTY(QVariantList appSuggestions READ appSuggestions NOTIFY formCheckChanged)
  Q_PROPERTY(QString pathNote READ pathNote NOTIFY formChanged)
  Q_PROPERTY(bool showsPathNotice READ showsPathNotice NOTIFY pathNoticeChanged)
  Q_PROPERTY(QString pathNoticeMessage READ pathNoticeMessage NOTIFY pathNoticeChanged)

  // The helper setup card.
  Q_PROPERTY(bool showsHelperCard READ showsHelperCard NOTIFY helperChanged)
  Q_PROPERTY(QString helperSymbol READ helperSymbol NOTIFY helperChanged)
  Q_PROPERTY(
      QString helperTone READ helperTone NOTIFY helperChanged)  // "positive", "warning", "danger"
  Q_PROPERTY(QString helperStatusText READ helperStatusText NOTIFY helperChanged)
  Q_PROPERTY(
      QString helperActionTitle READ helperActionTitle NOTIFY helperChanged)  // empty: no button
  Q_PROPERTY(bool isInstallingHelper READ isInstallingHelper NOTIFY helperChanged)
  Q_PROPERTY(QString helperSetupStatus READ helperSetupStatus NOTIFY helperChanged)

  // The safety card.
  Q_PROPERTY(QString diagnosticsSummary READ diagnosticsSummary NOTIFY safetyChanged)
  // Every check of the last run: [{result ("Passed", "Needs attention",
  // "Failed"), tone ("positive", "warning", "danger"), text}].
  Q_PROPERTY(QVariantList diagnosticsChecks READ diagnosticsChecks NOTIFY safetyChanged)
  Q_PROPERTY(QString bulkActionStatus READ bulkActionStatus NOTIFY safetyChanged)
  Q_PROPERTY(bool isRunningBulkAction READ isRunningBulkAction NOTIFY safetyChanged)

 public:
  static constexpr int kFormCheckDelayMs = 200;

  explicit BlockingScreenModel(QObject* parent = nullptr);
  ~BlockingScreenModel() override;

  ScreenContext* context() const { return m_context; }
  void setContext(ScreenContext* context);
  // Tests: the clock of the changes (the system clock otherwise).
  void setClock(std::shared_ptr<const Clock> clock) { m_clock = std::move(clock); }

  BlockListModel* blockList() { return &m_blockList; }
  bool isDemo() const;
  bool hasLoaded() const { return m_hasLoaded; }
  bool isListEmpty() const { return m_blockList.rowCount() == 0; }
  bool isLoading() const;
  QString errorMessage() const { return m_errorMessage; }
  QString syncErrorMessage() const { return m_syncErrorMessage; }

  QString targetType() const;
  QString targetValue() const { return m_targetValue; }
  QString displayName() const { return m_displayName; }
  QString valueCaption() const;
  bool canAdd() const;
  QString valueError() const { return QString::fromStdString(m_check.error); }
  QString valueNote() const { return QString::fromStdString(m_check.note); }
  QString nameError() const { return QString::fromStdString(m_check.nameError); }
  QVariantList appSuggestions() const { return m_suggestions; }
  QString pathNote() const;
  bool showsPathNotice() const { return !m_pathNoticeMessage.isEmpty(); }
  QString pathNoticeMessage() const { return m_pathNoticeMessage; }

  bool showsHelperCard() const;
  QString helperSymbol() const;
  QString helperTone() const;
  QString helperStatusText() const;
  QString helperActionTitle() const;
  bool isInstallingHelper() const { return m_isInstallingHelper; }
  QString helperSetupStatus() const { return m_helperSetupStatus; }
  BlockingHelperSummary helperSummary() const { return m_helperSummary; }

  QString diagnosticsSummary() const;
  QVariantList diagnosticsChecks() const;
  QString bulkActionStatus() const { return m_bulkActionStatus; }
  bool isRunningBulkAction() const { return m_isRunningBulkAction; }

  // Every symbol name the cards can hand the view.
  static QStringList symbolNames();

  // Reloads (and, live, reconciles and reloads again), then refreshes the diagnostics.
  Q_INVOKABLE void refresh();
  Q_INVOKABLE void setTargetType(const QString& type);
  Q_INVOKABLE void editTargetValue(const QString& text);
  Q_INVOKABLE void editDisplayName(const QString& text);
  Q_INVOKABLE void pickSuggestion(const QString& appId);
  Q_INVOKABLE void addBlock();
  Q_INVOKABLE void setRuleEnabled(const QString& ruleId, bool enabled);
  Q_INVOKABLE void deleteRule(const QString& ruleId);
  Q_INVOKABLE void toggleGroupCollapsed(const QString& groupId);
  Q_INVOKABLE void installHelper();
  Q_INVOKABLE void runDiagnostics();
  Q_INVOKABLE void turnOffAllBlocks();
  Q_INVOKABLE void dismissPathNotice();

 Q_SIGNALS:
  void contextChanged();
  void listChanged();
  void isLoadingChanged();
  void messagesChanged();
  void formChanged();
  void formCheckChanged();
  void pathNoticeChanged();
  void helperChanged();
  void safetyChanged();

 private:
  // What a change left behind: the store as read after it, or its error.
  struct ChangeOutcome {
    std::optional<std::string> error;
    std::vector<BlockRule> rules;
    std::vector<BlockState> states;
    std::vector<ActiveBlock> activeBlocks;
    std::optional<BlockRule> savedRule;
  };
  using Change = std::function<std::optional<BlockRule>(BlockingViewModel&)>;
  // A switch or delete shown before its result: the value the user asked for.
  struct PendingChange {
    quint64 ticket = 0;
    std::optional<bool> enabled;  // a switch
    bool deleted = false;
  };
  using Continuation = std::function<void()>;

  void start();
  void environmentChanged();
  void resetForEnvironment();
  quint64 epoch() const;
  ScreenEnvironment environment() const;

  void requestReload(Continuation then);
  void applyReload(LoadResult<BlockingReloadResult>& result);
  void refreshDiagnostics(Continuation then = {});
  void requestReconcile(std::function<void(QString error)> done);
  void startReconcile(std::vector<std::function<void(QString)>> waiting);
  void refreshAfterBlockChange(bool syncWebsiteBlocks);
  void submitChange(const char* detail, Change change, std::function<void(ChangeOutcome&)> applied);
  void applyStore(ChangeOutcome& outcome);

  const BlockRule* ruleById(const QString& ruleId) const;
  std::vector<BlockRule> rulesAsShown() const;
  BlockingEnforcementFacts enforcementFacts() const;
  void rebuild();
  void runFormCheck();
  BlockInputContext inputContext() const;
  void setErrorMessage(const QString& message);

  QPointer<ScreenContext> m_context;
  std::shared_ptr<const Clock> m_clock;
  // Shared with the jobs only through the pool; handed to a worker to wind
  // down when the screen goes, so closing it never waits for the store.
  std::shared_ptr<SerialQueue> m_queue;
  std::unique_ptr<ScreenLoadRunner> m_loads;
  std::unique_ptr<ScreenLoadRunner> m_diagnosticsRuns;
  BlockListModel m_blockList;

  // The store as last read.
  bool m_hasLoaded = false;
  std::vector<BlockRule> m_rules;
  std::vector<BlockState> m_states;
  std::vector<ActiveBlock> m_activeBlocks;
  DomainBlockHelperStatus m_helperStatus = DomainBlockHelperStatus::unavailable();
  std::map<QString, PendingChange> m_pending;  // by rule id
  quint64 m_nextTicket = 0;
  QSet<QString> m_collapsedGroups;
  std::vector<Continuation> m_reloadContinuations;
  std::vector<Continuation> m_diagnosticsContinuations;

  QString m_errorMessage;
  QString m_syncErrorMessage;

  BlockTargetType m_targetType = BlockTargetType::domain;
  QString m_targetValue;
  QString m_displayName;
  BlockInputCheck m_check;
  QVariantList m_suggestions;
  QTimer m_formCheck;
  bool m_isAdding = false;
  QString m_pathNoticeMessage;

  BlockingHelperSummary m_helperSummary;
  bool m_isInstallingHelper = false;
  QString m_helperSetupStatus;

  std::optional<BlockingDiagnosticsReport> m_diagnostics;
  QString m_bulkActionStatus;
  bool m_isRunningBulkAction = false;

  bool m_reconcileRunning = false;
  std::vector<std::function<void(QString)>> m_reconcileWaiting;
};

}  // namespace kelvra
