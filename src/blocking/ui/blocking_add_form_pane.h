#pragma once

#include <QtQml/qqmlregistration.h>

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "blocking/ui/block_input_check.h"
#include "blocking/ui/blocking_screen_rows.h"

namespace kelvra {

class BlockingScreenModel;

// "01 / Add A Block": the type, the value and the name as typed, the check
// of what is typed (run a moment after typing stops), installed-app
// suggestions for the App type, "Add & block", and the notice raised by a
// new website path block.
class BlockingAddFormPane : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The blocking screen owns its panes.")
  // The fields keep what is typed; the check follows typing.
  Q_PROPERTY(QString targetType READ targetType NOTIFY formChanged)
  Q_PROPERTY(QString targetValue READ targetValue NOTIFY formChanged)
  Q_PROPERTY(QString displayName READ displayName NOTIFY formChanged)
  Q_PROPERTY(QString valueCaption READ valueCaption NOTIFY formChanged)
  Q_PROPERTY(bool canAdd READ canAdd NOTIFY formChanged)
  Q_PROPERTY(QString valueError READ valueError NOTIFY formCheckChanged)
  Q_PROPERTY(QString valueNote READ valueNote NOTIFY formCheckChanged)
  Q_PROPERTY(QString nameError READ nameError NOTIFY formCheckChanged)
  // The one line under the fields: the refusals of the value and the name,
  // else what the value blocks; empty while nothing needs saying.
  Q_PROPERTY(QString fieldHint READ fieldHint NOTIFY formCheckChanged)
  Q_PROPERTY(bool fieldHintIsError READ fieldHintIsError NOTIFY formCheckChanged)
  // Installed apps matching what is typed.
  Q_PROPERTY(
      QList<kelvra::BlockAppSuggestion> appSuggestions READ appSuggestions NOTIFY formCheckChanged)
  // Under the form: what blocks of the chosen type do not reach here.
  Q_PROPERTY(QString typeNote READ typeNote NOTIFY typeNoteChanged)
  // The notes of every type the form offers, so the view can keep room for
  // the longest and choosing a type moves nothing.
  Q_PROPERTY(QStringList typeNotes READ typeNotes NOTIFY typeNoteChanged)
  Q_PROPERTY(bool showsPathNotice READ showsPathNotice NOTIFY pathNoticeChanged)
  Q_PROPERTY(QString pathNoticeMessage READ pathNoticeMessage NOTIFY pathNoticeChanged)

 public:
  static constexpr int kFormCheckDelayMs = 200;

  explicit BlockingAddFormPane(BlockingScreenModel& screen);

  QString targetType() const;
  QString targetValue() const { return m_targetValue; }
  QString displayName() const { return m_displayName; }
  QString valueCaption() const;
  bool canAdd() const;
  // A refusal is of the text it was made for: it goes as soon as that
  // text or the type changes, and the next check may make another.
  QString valueError() const;
  QString valueNote() const { return QString::fromStdString(m_check.note); }
  QString nameError() const;
  QString fieldHint() const;
  bool fieldHintIsError() const { return !valueError().isEmpty() || !nameError().isEmpty(); }
  QList<BlockAppSuggestion> appSuggestions() const { return m_suggestions; }
  QString typeNote() const { return typeNoteFor(m_targetType); }
  QStringList typeNotes() const;
  bool showsPathNotice() const { return !m_pathNoticeMessage.isEmpty(); }
  QString pathNoticeMessage() const { return m_pathNoticeMessage; }

  Q_INVOKABLE void setTargetType(const QString& type);
  Q_INVOKABLE void editTargetValue(const QString& text);
  Q_INVOKABLE void editDisplayName(const QString& text);
  Q_INVOKABLE void pickSuggestion(const QString& appId);
  Q_INVOKABLE void addBlock();
  Q_INVOKABLE void dismissPathNotice();

  // Checks what is typed now (the preferences it depends on changed).
  void runFormCheck();
  // What the check knows: the installed apps, the protected ones and, with
  // `withRunningApps`, the apps of the windows open now (asks the window
  // system: main thread).
  BlockInputContext inputContext(bool withRunningApps) const;

 Q_SIGNALS:
  void formChanged();
  void formCheckChanged();
  void typeNoteChanged();
  void pathNoticeChanged();

 private:
  void reset();
  QString typeNoteFor(BlockTargetType type) const;
  // The input changed: what was said of the last one goes.
  void inputChanged(bool valueOrType);

  BlockingScreenModel& m_screen;
  BlockTargetType m_targetType = BlockTargetType::domain;
  QString m_targetValue;
  QString m_displayName;
  BlockInputCheck m_check;
  // What m_check was made for.
  BlockTargetType m_checkedType = BlockTargetType::domain;
  QString m_checkedValue;
  QString m_checkedName;
  // The store's refusal of the last add, shown in the screen's error line.
  QString m_addError;
  QList<BlockAppSuggestion> m_suggestions;
  QTimer m_formCheck;
  bool m_isAdding = false;
  QString m_pathNoticeMessage;
};

}  // namespace kelvra
