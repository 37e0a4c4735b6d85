#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/clock.h"
#include "base/qt/executors.h"
#include "blocking/ui/block_list_items.h"
#include "blocking/ui/blocking_add_form_pane.h"
#include "blocking/ui/blocking_diagnostics_pane.h"
#include "blocking/ui/blocking_helper_pane.h"
#include "blocking/ui/blocking_rules_pane.h"
#include "blocking/ui/blocking_screen_state.h"
#include "blocking/ui/blocking_view_model.h"
#include "ui/screen/screen_context.h"
#include "ui/screen/screen_load_runner.h"

namespace kelvra {

// The blocking screen's view model: the store as last read and the changes
// under way (one BlockingScreenState the panes share), the header's lines,
// and the screen's loads, reconciles and changes. Each card is an object of
// its own over that state, a CONSTANT property QML binds as
// `screenModel.<pane>.x`: the block list (`rules`), the add form with its
// app suggestions (`addForm`), the helper card (`helper`) and the safety
// card with the diagnostics (`diagnostics`).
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
  Q_PROPERTY(bool isDemo READ isDemo NOTIFY contextChanged)
  Q_PROPERTY(bool hasLoaded READ hasLoaded NOTIFY loadedChanged)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
  // The header's lines: the last load's or change's error, then a failed
  // reconcile's, which stays until a reconcile succeeds (unless the helper
  // card already says why, beside its Upgrade button).
  Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY messagesChanged)
  Q_PROPERTY(QString syncErrorMessage READ syncErrorMessage NOTIFY messagesChanged)

  Q_PROPERTY(kelvra::BlockingRulesPane* rules READ rules CONSTANT)
  Q_PROPERTY(kelvra::BlockingAddFormPane* addForm READ addForm CONSTANT)
  Q_PROPERTY(kelvra::BlockingHelperPane* helper READ helper CONSTANT)
  Q_PROPERTY(kelvra::BlockingDiagnosticsPane* diagnostics READ diagnostics CONSTANT)

 public:
  using Continuation = std::function<void()>;
  // What a change left behind: the store as read after it, or its error.
  struct ChangeOutcome {
    std::optional<std::string> error;
    std::vector<BlockRule> rules;
    std::vector<BlockState> states;
    std::vector<ActiveBlock> activeBlocks;
    std::optional<BlockRule> savedRule;
  };
  using Change = std::function<std::optional<BlockRule>(BlockingViewModel&)>;

  explicit BlockingScreenModel(QObject* parent = nullptr);
  ~BlockingScreenModel() override;

  ScreenContext* context() const { return m_context; }
  void setContext(ScreenContext* context);
  // Tests: the clock of the changes (the system clock otherwise).
  void setClock(std::shared_ptr<const Clock> clock) { m_clock = std::move(clock); }
  const Clock& clock() const { return *m_clock; }

  bool isDemo() const;
  bool hasLoaded() const { return m_state.hasLoaded; }
  bool isLoading() const;
  QString errorMessage() const { return m_errorMessage; }
  QString syncErrorMessage() const;
  // A reconcile failed and none has gone through since (whether or not the
  // header says so: the helper card may).
  bool hasSyncError() const { return !m_syncErrorMessage.isEmpty(); }

  BlockingRulesPane* rules() { return &m_rules; }
  BlockingAddFormPane* addForm() { return &m_addForm; }
  BlockingHelperPane* helper() { return &m_helper; }
  BlockingDiagnosticsPane* diagnostics() { return &m_diagnostics; }

  // Every symbol name the cards can hand the view.
  static QStringList symbolNames();

  // Reloads (and, live, reconciles and reloads again), then refreshes the diagnostics.
  Q_INVOKABLE void refresh();
  // Asks again what this system enforces (how the front window is seen,
  // which browsers are connected; nothing slow) and redraws what changed.
  // The window tracking's and the browser tabs' change notifications call
  // it, on the main thread, while the screen has a context.
  void checkEnforcement();

  // What the panes share through the screen model.
  const BlockingScreenState& state() const { return m_state; }
  BlockingScreenState& state() { return m_state; }
  ScreenEnvironment environment() const;
  // The environment generation: results of an older one are dropped.
  quint64 epoch() const;
  // What this system does with a switched-on block, as last asked.
  const BlockingEnforcementFacts& enforcementFacts() const { return m_facts; }
  // The state changed: the panes that show it follow (stateChanged).
  void stateDidChange();
  void setErrorMessage(const QString& message);
  // Runs `change` on a copy of the model on the screen's queue; `applied`
  // gets its outcome on the main thread unless the environment changed.
  void submitChange(const char* detail, Change change, std::function<void(ChangeOutcome&)> applied);
  // Takes the store as the change read it and clears the header's error.
  void applyStore(ChangeOutcome& outcome);
  void requestReload(Continuation then);
  void requestReconcile(std::function<void(QString error)> done);
  // After a change of a block: whole-site blocks reconcile and reload, then
  // the diagnostics refresh.
  void refreshAfterBlockChange(bool syncWebsiteBlocks);

 Q_SIGNALS:
  void contextChanged();
  void loadedChanged();
  void isLoadingChanged();
  void messagesChanged();
  // The rules, states, blocks in force, helper status or pending changes
  // changed, or what this system enforces.
  void stateChanged();
  // A live/demo switch: every pane starts over.
  void environmentReset();

 private:
  void start();
  void environmentChanged();
  void resetForEnvironment();
  void applyReload(LoadResult<BlockingReloadResult>& result);
  void startReconcile(std::vector<std::function<void(QString)>> waiting);
  BlockingEnforcementFacts readEnforcementFacts() const;
  // Listens to the environment's blocking capabilities; stops listening to
  // the ones listened to before.
  void listenForEnforcementChanges();
  void stopListeningForEnforcementChanges();

  QPointer<ScreenContext> m_context;
  std::shared_ptr<const Clock> m_clock;
  // Shared with the jobs only through the pool; handed to a worker to wind
  // down when the screen goes, so closing it never waits for the store.
  std::shared_ptr<SerialQueue> m_queue;
  std::unique_ptr<ScreenLoadRunner> m_loads;

  BlockingScreenState m_state;
  BlockingEnforcementFacts m_facts;
  std::vector<Continuation> m_reloadContinuations;
  QString m_errorMessage;
  QString m_syncErrorMessage;
  // The reconcile was refused because the helper is not set up or outdated.
  bool m_syncErrorAwaitsHelperSetup = false;
  bool m_reconcileRunning = false;
  std::vector<std::function<void(QString)>> m_reconcileWaiting;

  // What is enforced changes by itself (a shell extension starts reporting
  // windows, a browser connects): the capabilities listened to, kept alive
  // until their listeners are removed.
  std::shared_ptr<const WindowTrackingControlling> m_listenedTracking;
  int m_trackingListener = 0;
  std::shared_ptr<const BrowserURLControlling> m_listenedTabs;
  ChangeListeners::Id m_tabsListener = 0;
  // A check is posted and not yet run: bursts of browser changes share it.
  std::atomic<bool> m_enforcementCheckPosted = false;

  // After the state: they read it from their constructors on.
  BlockingRulesPane m_rules;
  BlockingAddFormPane m_addForm;
  BlockingHelperPane m_helper;
  BlockingDiagnosticsPane m_diagnostics;
};

}  // namespace kelvra
