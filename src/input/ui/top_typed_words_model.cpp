#include "top_typed_words_model.h"

#include <QTextBoundaryFinder>

#include "input/input_tracking_controlling.h"
#include "input_capture_status.h"
#include "store/screen_time_data_error.h"

namespace kelvra {

int TypedRowsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant TypedRowsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const Row& row = m_rows[static_cast<std::size_t>(index.row())];
  switch (role) {
    case LabelRole:
      return row.label;
    case CountTextRole:
      return row.countText;
    case AccessibleNameRole:
      return QString(row.label + QStringLiteral(", ") + row.countText);
    default:
      return {};
  }
}

QHash<int, QByteArray> TypedRowsModel::roleNames() const {
  return {
      {LabelRole, "label"}, {CountTextRole, "countText"}, {AccessibleNameRole, "accessibleName"}};
}

void TypedRowsModel::setRows(std::vector<Row> rows) {
  if (rows == m_rows) return;
  const bool countChanges = rows.size() != m_rows.size();
  beginResetModel();
  m_rows = std::move(rows);
  endResetModel();
  if (countChanges) Q_EMIT countChanged();
}

TopTypedWordsModel::TopTypedWordsModel(QObject* parent)
    : InputCardModel("TopTypedWordsView.load", parent) {
  connect(this, &InputCardModel::contextChanged, this, [this] {
    if (auto* c = context())
      connect(c, &ScreenContext::environmentChanged, this, &TopTypedWordsModel::listenToControl);
    listenToControl();
  });
}

TopTypedWordsModel::~TopTypedWordsModel() { stopListeningToControl(); }

void TopTypedWordsModel::listenToControl() {
  std::shared_ptr<const InputTrackingControlling> control =
      context() ? context()->environment().inputTracking : nullptr;
  if (control == m_listenedControl) return;
  stopListeningToControl();
  // Whether typed text can be kept changes with the desktop's accessibility
  // (told on the main thread, never inside a call of ours).
  if ((m_listenedControl = std::move(control)))
    m_controlListener = m_listenedControl->addChangeListener([this] { Q_EMIT contentChanged(); });
  Q_EMIT contentChanged();
}

void TopTypedWordsModel::stopListeningToControl() {
  if (m_listenedControl) m_listenedControl->removeChangeListener(m_controlListener);
  m_listenedControl.reset();
  m_controlListener = 0;
}

QString TopTypedWordsModel::mode() const {
  return m_mode == Mode::words ? QStringLiteral("words") : QStringLiteral("keys");
}

void TopTypedWordsModel::setMode(const QString& mode) {
  const Mode next = mode == QLatin1String("keys") ? Mode::keys : Mode::words;
  if (next == m_mode) return;
  m_mode = next;
  setErrorMessage({});
  rebuildRows();
  Q_EMIT modeChanged();
  Q_EMIT contentChanged();
  requestLoad();
}

QStringList TopTypedWordsModel::modes() const {
  return {QStringLiteral("words"), QStringLiteral("keys")};
}

void TopTypedWordsModel::setKeystrokeLevel(const QString& raw) {
  const auto level =
      keystrokeTrackingLevelFromRaw(raw.toStdString()).value_or(KeystrokeTrackingLevel::off);
  if (level == m_level) return;
  const bool wordsBefore = fetchesWords();
  m_level = level;
  if (wordsBefore && !fetchesWords()) {
    // Below Full content no word stays on screen or in memory.
    m_words.clear();
    m_hasWords = false;
    if (m_mode == Mode::words && runner()) runner()->cancel();
  }
  rebuildRows();
  Q_EMIT keystrokeLevelChanged();
  Q_EMIT contentChanged();
  if (!wordsBefore && fetchesWords() && m_mode == Mode::words) requestLoad();
}

void TopTypedWordsModel::setRedacted(bool redacted) {
  if (redacted == m_redacted) return;
  m_redacted = redacted;
  rebuildRows();
  Q_EMIT redactedChanged();
}

bool TopTypedWordsModel::hasResult() const {
  return m_mode == Mode::words ? m_hasWords : m_hasKeys;
}

bool TopTypedWordsModel::isEmpty() const {
  return m_mode == Mode::words ? m_words.empty() : m_keys.empty();
}

bool TopTypedWordsModel::typedTextUnprotected() const {
  if (m_mode != Mode::words || !fetchesWords() || !context()) return false;
  const auto& control = context()->environment().inputTracking;
  return control && typedTextBlocker(control->secureInputDetection()).blocks();
}

QString TopTypedWordsModel::typedTextNotice() const {
  if (!typedTextUnprotected()) return {};
  const auto blocker = typedTextBlocker(context()->environment().inputTracking->secureInputDetection());
  return QStringLiteral("Password fields can't be told from other fields: ") + blocker.reason +
         QStringLiteral(". So no typed characters are stored; key counts still work. ") + blocker.remedy;
}

TopTypedWordsModel::Notice TopTypedWordsModel::noticeFor(Mode mode, KeystrokeTrackingLevel level) {
  if (mode == Mode::words)
    return level == KeystrokeTrackingLevel::fullContent ? NoNotice : WordCaptureNotice;
  return level == KeystrokeTrackingLevel::off || level == KeystrokeTrackingLevel::activity
             ? KeyCaptureNotice
             : NoNotice;
}

QString TopTypedWordsModel::masked(const QString& word) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, word);
  int characters = 0;
  while (finder.toNextBoundary() > 0) ++characters;
  return QString(characters, QChar(0x2022));
}

void TopTypedWordsModel::rebuildRows() {
  std::vector<TypedRowsModel::Row> rows;
  if (m_mode == Mode::words) {
    for (std::size_t i = 0; i < m_words.size() && i < static_cast<std::size_t>(kLimit); ++i) {
      const QString word = QString::fromStdString(m_words[i].word);
      rows.push_back({m_redacted ? masked(word) : word, QString::number(m_words[i].count)});
    }
  } else {
    for (std::size_t i = 0; i < m_keys.size() && i < static_cast<std::size_t>(kLimit); ++i) {
      rows.push_back({QString::fromStdString(m_keys[i].label), QString::number(m_keys[i].count)});
    }
  }
  m_rows.setRows(std::move(rows));
}

void TopTypedWordsModel::load() {
  if (!loadingForRefresh()) setErrorMessage({});
  const Date from = rangeStart();
  const Date to = rangeEnd();
  if (m_mode == Mode::words) {
    if (!fetchesWords()) {
      runner()->cancel();
      return;
    }
    // The trace detail names the query only, never a word.
    runner()->request(
        "words",
        [from, to](const ScreenEnvironment& environment) {
          return environment.dataService->fetchTopTypedWords(from, to, std::nullopt, kLimit);
        },
        [this](LoadResult<std::vector<TypedWordRow>> loaded) {
          if (!fetchesWords()) return;
          if (loaded.ok()) {
            setErrorMessage({});
            m_words = std::move(loaded.value());
          } else {
            setErrorMessage(QString::fromStdString(dataLoadErrorMessage(loaded.error())));
          }
          m_hasWords = true;
          if (m_mode == Mode::words) rebuildRows();
          Q_EMIT contentChanged();
        });
    return;
  }
  runner()->request(
      "keys",
      [from, to](const ScreenEnvironment& environment) {
        return environment.dataService->fetchTopKeyCodes(from, to, kLimit);
      },
      [this](LoadResult<std::vector<TypedKeyRow>> loaded) {
        if (loaded.ok()) {
          setErrorMessage({});
          m_keys = std::move(loaded.value());
        } else {
          setErrorMessage(QString::fromStdString(dataLoadErrorMessage(loaded.error())));
        }
        m_hasKeys = true;
        if (m_mode == Mode::keys) rebuildRows();
        Q_EMIT contentChanged();
      });
}

}  // namespace kelvra
