#pragma once

#include <QtQml/qqmlregistration.h>

#include <QAbstractListModel>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "base/change_listeners.h"
#include "input/input_tracking_types.h"
#include "input_card_model.h"

namespace kelvra {

class InputTrackingControlling;

// The rows a typed-words card shows: label, count and the name a screen
// reader reads. Words come in masked when redaction is on.
class TypedRowsModel : public QAbstractListModel {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

 public:
  enum Role { LabelRole = Qt::UserRole + 1, CountTextRole, AccessibleNameRole };
  struct Row {
    QString label;
    QString countText;
    bool operator==(const Row&) const = default;
  };

  using QAbstractListModel::QAbstractListModel;
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  void setRows(std::vector<Row> rows);
  const std::vector<Row>& rows() const { return m_rows; }

 Q_SIGNALS:
  void countChanged();

 private:
  std::vector<Row> m_rows;
};

// The most typed words or the most pressed keys of the range. Words are
// fetched only at the Full content level and never leave this card: no log,
// trace or error text carries one.
class TopTypedWordsModel : public kelvra::InputCardModel {
  Q_OBJECT
  QML_ELEMENT
  // "words" or "keys".
  Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY modeChanged)
  Q_PROPERTY(QStringList modes READ modes CONSTANT)
  // The effective stored keystroke level's raw value, from the screen.
  Q_PROPERTY(QString keystrokeLevel READ keystrokeLevel WRITE setKeystrokeLevel NOTIFY
                 keystrokeLevelChanged)
  Q_PROPERTY(bool redacted READ redacted WRITE setRedacted NOTIFY redactedChanged)
  // The current mode has a result to show (its first load has ended).
  Q_PROPERTY(bool hasResult READ hasResult NOTIFY contentChanged)
  Q_PROPERTY(Notice notice READ notice NOTIFY contentChanged)
  Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY contentChanged)
  // Words are asked for, but nothing typed can be stored: password fields
  // cannot be told apart (no accessibility bus, accessibility off, no app
  // has reported its focus), so every field counts as one.
  Q_PROPERTY(bool typedTextUnprotected READ typedTextUnprotected NOTIFY contentChanged)
  // Why, and what would make it work; empty while typed text is stored.
  Q_PROPERTY(QString typedTextNotice READ typedTextNotice NOTIFY contentChanged)
  Q_PROPERTY(kelvra::TypedRowsModel* rows READ rows CONSTANT)

 public:
  enum Notice { NoNotice, WordCaptureNotice, KeyCaptureNotice };
  Q_ENUM(Notice)
  enum class Mode { words, keys };
  static constexpr int kLimit = 50;

  explicit TopTypedWordsModel(QObject* parent = nullptr);
  ~TopTypedWordsModel() override;

  QString mode() const;
  void setMode(const QString& mode);
  QStringList modes() const;
  QString keystrokeLevel() const { return QString::fromStdString(rawValue(m_level)); }
  void setKeystrokeLevel(const QString& level);
  bool redacted() const { return m_redacted; }
  void setRedacted(bool redacted);
  bool hasResult() const;
  Notice notice() const { return noticeFor(m_mode, m_level); }
  bool isEmpty() const;
  bool typedTextUnprotected() const;
  QString typedTextNotice() const;
  TypedRowsModel* rows() { return &m_rows; }

  static Notice noticeFor(Mode mode, KeystrokeTrackingLevel level);
  // One bullet per user-perceived character.
  static QString masked(const QString& word);

 Q_SIGNALS:
  void modeChanged();
  void keystrokeLevelChanged();
  void redactedChanged();
  void contentChanged();

 protected:
  void load() override;

 private:
  bool fetchesWords() const { return m_level == KeystrokeTrackingLevel::fullContent; }
  void rebuildRows();
  void listenToControl();
  void stopListeningToControl();

  Mode m_mode = Mode::words;
  KeystrokeTrackingLevel m_level = KeystrokeTrackingLevel::off;
  bool m_redacted = false;
  std::vector<TypedWordRow> m_words;
  std::vector<TypedKeyRow> m_keys;
  bool m_hasWords = false;
  bool m_hasKeys = false;
  TypedRowsModel m_rows;
  std::shared_ptr<const InputTrackingControlling> m_listenedControl;
  ChangeListeners::Id m_controlListener = 0;
};

}  // namespace kelvra
