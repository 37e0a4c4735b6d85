#include "input_tracking_settings_model.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "input/input_tracking_controlling.h"
#include "input_capture_status.h"

namespace kelvra {
namespace {

struct KeystrokeLevelText {
  KeystrokeTrackingLevel level;
  const char* title;
  const char* description;
};
const KeystrokeLevelText kKeystrokeLevels[] = {
    {KeystrokeTrackingLevel::off, "Off", "Don't capture any keystrokes."},
    {KeystrokeTrackingLevel::activity, "Activity only",
     "Timestamps only. Powers typing-intensity charts. No key codes, no characters."},
    {KeystrokeTrackingLevel::perKey, "Per-key counts",
     "Timestamps + key codes. Powers intensity + most-pressed keys. No characters stored."},
    {KeystrokeTrackingLevel::fullContent, "Full content",
     "Stores the actual letters you type. Powers \"top typed words.\" Privacy cost is high — "
     "password fields are "
     "still redacted when the accessibility bus reports them, and nothing typed is stored where it "
     "cannot tell."},
};

struct CursorLevelText {
  CursorTrackingLevel level;
  const char* title;
  const char* description;
};
const CursorLevelText kCursorLevels[] = {
    {CursorTrackingLevel::off, "Off", "Don't capture cursor events."},
    {CursorTrackingLevel::heatmap, "Heatmap only",
     "Cursor positions while moving or dragging. Powers the heatmap. ~30 events/second when "
     "active."},
    {CursorTrackingLevel::heatmapAndClicks, "Heatmap + clicks",
     "Movement plus click locations. Adds where-you-click insights."},
    {CursorTrackingLevel::fullTrail, "Full event trail",
     "Every move, drag, click, and scroll. Highest storage; keep retention short."},
};

const KeystrokeLevelText& textOf(KeystrokeTrackingLevel level) {
  for (const auto& text : kKeystrokeLevels) {
    if (text.level == level) return text;
  }
  return kKeystrokeLevels[0];
}

const CursorLevelText& textOf(CursorTrackingLevel level) {
  for (const auto& text : kCursorLevels) {
    if (text.level == level) return text;
  }
  return kCursorLevels[0];
}

}  // namespace

InputTrackingSettingsModel::InputTrackingSettingsModel(QObject* parent) : QObject(parent) {
  m_pauseTick.setSingleShot(true);
  connect(&m_pauseTick, &QTimer::timeout, this, &InputTrackingSettingsModel::refresh);
}

void InputTrackingSettingsModel::setContext(ScreenContext* context) {
  if (context == m_context) return;
  if (m_context) disconnect(m_context, nullptr, this, nullptr);
  m_context = context;
  if (m_context) {
    for (const char* key :
         {InputTrackingKeys::kEnabled, InputTrackingKeys::kCaptureContent,
          InputTrackingKeys::kPausedUntil, InputTrackingKeys::kRawRetentionDays}) {
      m_context->observePreference(key, this, [this] { refresh(); });
    }
    // A running tracker takes a new level at once; the first display
    // reloads nothing, and neither does a write of the same text.
    m_storedLevels = storedLevels();
    for (const char* key : {InputTrackingKeys::kKeystrokeLevel, InputTrackingKeys::kCursorLevel}) {
      m_context->observePreference(key, this, [this] {
        const auto levels = storedLevels();
        if (levels != m_storedLevels) {
          m_storedLevels = levels;
          if (auto* c = control()) c->reloadSettings();
        }
        refresh();
      });
    }
    connect(m_context, &ScreenContext::environmentChanged, this, [this] {
      listenToControl();
      refresh();
      checkStoredData();
    });
  }
  listenToControl();
  refresh();
  checkStoredData();
  Q_EMIT contextChanged();
}

InputTrackingSettingsModel::~InputTrackingSettingsModel() { stopListeningToControl(); }

void InputTrackingSettingsModel::listenToControl() {
  std::shared_ptr<const InputTrackingControlling> control =
      m_context ? m_context->environment().inputTracking : nullptr;
  if (control == m_listenedControl) return;
  stopListeningToControl();
  // Told on the main thread, never inside a call of ours: the desktop
  // switched accessibility on, an app reported its focus.
  if ((m_listenedControl = std::move(control)))
    m_controlListener = m_listenedControl->addChangeListener([this] { refresh(); });
}

void InputTrackingSettingsModel::stopListeningToControl() {
  if (m_listenedControl) m_listenedControl->removeChangeListener(m_controlListener);
  m_listenedControl.reset();
  m_controlListener = 0;
}

void InputTrackingSettingsModel::checkStoredData() {
  auto* c = control();
  if (!c) {
    setHasStoredData(false);
    return;
  }
  QPointer<InputTrackingSettingsModel> self(this);
  c->checkStoredData([self](bool hasData) {
    if (self) self->setHasStoredData(hasData);
  });
}

void InputTrackingSettingsModel::setHasStoredData(bool hasData) {
  if (hasData == m_hasStoredData) return;
  m_hasStoredData = hasData;
  Q_EMIT storedDataChanged();
}

void InputTrackingSettingsModel::setClock(const Clock* clock) {
  m_clock = clock ? clock : &Clock::system();
  refresh();
}

InputTrackingControlling* InputTrackingSettingsModel::control() const {
  return m_context ? m_context->environment().inputTracking.get() : nullptr;
}

PreferencesStore* InputTrackingSettingsModel::preferences() const {
  return m_context ? m_context->preferences().get() : nullptr;
}

std::pair<std::optional<std::string>, std::optional<std::string>>
InputTrackingSettingsModel::storedLevels() const {
  const auto* store = preferences();
  if (!store) return {};
  return {store->stringValue(InputTrackingKeys::kKeystrokeLevel),
          store->stringValue(InputTrackingKeys::kCursorLevel)};
}

QString InputTrackingSettingsModel::keystrokeLevelTitle(KeystrokeTrackingLevel level) {
  return QString::fromUtf8(textOf(level).title);
}

QString InputTrackingSettingsModel::cursorLevelTitle(CursorTrackingLevel level) {
  return QString::fromUtf8(textOf(level).title);
}

QList<kit::PickerOption> InputTrackingSettingsModel::keystrokeOptions() const {
  QList<kit::PickerOption> options;
  for (const auto& text : kKeystrokeLevels) {
    options.append({QString::fromStdString(rawValue(text.level)), QString::fromUtf8(text.title)});
  }
  return options;
}

QList<kit::PickerOption> InputTrackingSettingsModel::cursorOptions() const {
  QList<kit::PickerOption> options;
  for (const auto& text : kCursorLevels) {
    options.append({QString::fromStdString(rawValue(text.level)), QString::fromUtf8(text.title)});
  }
  return options;
}

QString InputTrackingSettingsModel::keystrokeDescription() const {
  return QString::fromUtf8(textOf(m_keystrokeLevel).description);
}

QString InputTrackingSettingsModel::cursorDescription() const {
  return QString::fromUtf8(textOf(m_cursorLevel).description);
}

QString InputTrackingSettingsModel::captureDetail() const {
  switch (m_availability) {
    case platform::InputCaptureAvailability::available:
      return QStringLiteral(
          "Granted — X11 needs no permission; events flow while the tracker runs.");
    case platform::InputCaptureAvailability::waylandSession:
      return QStringLiteral(
          "Unavailable on Wayland — other apps' keyboard and mouse events cannot be observed.");
    case platform::InputCaptureAvailability::noDisplay:
      return QStringLiteral("Unavailable — no X11 display was found.");
  }
  return {};
}

InputTrackingSettingsModel::Tone InputTrackingSettingsModel::typedTextTone() const {
  if (m_secureDetection == platform::SecureInputDetection::available) return Positive;
  return m_keystrokeLevel == KeystrokeTrackingLevel::fullContent ? Warning : Tertiary;
}

QString InputTrackingSettingsModel::typedTextDetail() const {
  const auto blocker = typedTextBlocker(m_secureDetection);
  if (!blocker.blocks()) {
    return QStringLiteral(
        "Password fields are recognised through the accessibility bus (AT-SPI): nothing typed into them "
        "is stored, nor anything typed in apps that don't report which field has the focus.");
  }
  if (m_keystrokeLevel == KeystrokeTrackingLevel::fullContent) {
    return QStringLiteral("No typed text is stored: ") + blocker.reason +
           QStringLiteral("; every field counts as a password field. ") + blocker.remedy;
  }
  return QStringLiteral("Full content would store no typed text: ") + blocker.reason + QStringLiteral(". ") +
         blocker.remedy;
}

QString InputTrackingSettingsModel::pauseStatus() const {
  if (!m_pauseMinutesLeft)
    return QStringLiteral("Press it anywhere in your session to pause capture");
  // The pause mark is a symbol beside the text: the monospace fonts lack the glyph.
  return QStringLiteral("Paused — resumes in %1 min").arg(*m_pauseMinutesLeft);
}

void InputTrackingSettingsModel::refresh() {
  const auto* store = preferences();
  bool enabled = false;
  auto keystrokes = KeystrokeTrackingLevel::off;
  auto cursor = CursorTrackingLevel::off;
  int retention = kDefaultRetentionDays;
  std::optional<int> minutesLeft;
  double secondsLeft = 0;
  if (store) {
    enabled = store->boolValue(InputTrackingKeys::kEnabled).value_or(false);
    keystrokes = keystrokeTrackingLevelFromDefaults(*store);
    cursor = cursorTrackingLevelFromDefaults(*store);
    if (auto days = store->doubleValue(InputTrackingKeys::kRawRetentionDays))
      retention = static_cast<int>(*days);
    const double until = store->doubleValue(InputTrackingKeys::kPausedUntil).value_or(0);
    secondsLeft = until - m_clock->secondsSince1970();
    if (secondsLeft > 0) minutesLeft = static_cast<int>(std::floor(secondsLeft / 60));
  }
  // What this session allows: the control knows; without one (the demo),
  // the session's type tells.
  const auto* c = control();
  const auto availability = c ? c->availability()
                              : platform::detectInputCaptureAvailability(
                                    std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"),
                                    std::getenv("XDG_SESSION_TYPE"));
  // The demo has no control and claims nothing about this session's bus.
  const auto secureDetection = c ? c->secureInputDetection() : platform::SecureInputDetection::available;
  QString summary;
  Tone tone = Tertiary;
  if (!enabled) {
    summary = QStringLiteral("Disabled — no events captured.");
  } else if (const QString warning = inputCaptureWarning(true, c); !warning.isEmpty()) {
    summary = warning;
    tone = Warning;
  } else {
    summary = QStringLiteral("Keystrokes: ") + keystrokeLevelTitle(keystrokes) +
              QStringLiteral(" · Cursor: ") + cursorLevelTitle(cursor);
    tone = Positive;
  }

  // The pause text counts down by the minute while the section is shown.
  if (minutesLeft) {
    const double untilNextMinute = std::fmod(secondsLeft, 60.0);
    m_pauseTick.start(static_cast<int>(std::ceil(untilNextMinute * 1000)) + 20);
  } else {
    m_pauseTick.stop();
  }

  if (enabled == m_enabled && keystrokes == m_keystrokeLevel && cursor == m_cursorLevel &&
      availability == m_availability && secureDetection == m_secureDetection &&
      summary == m_statusSummary && tone == m_statusTone &&
      retention == m_retentionDays && minutesLeft == m_pauseMinutesLeft) {
    return;
  }
  m_enabled = enabled;
  m_keystrokeLevel = keystrokes;
  m_cursorLevel = cursor;
  m_availability = availability;
  m_secureDetection = secureDetection;
  m_statusSummary = summary;
  m_statusTone = tone;
  m_retentionDays = retention;
  m_pauseMinutesLeft = minutesLeft;
  Q_EMIT stateChanged();
}

void InputTrackingSettingsModel::setTrackingEnabled(bool enabled) {
  auto* store = preferences();
  if (!store) return;
  store->setBool(InputTrackingKeys::kEnabled, enabled);
  auto* c = control();
  if (enabled) {
    // Unset levels take what the stored flags imply now that tracking is on.
    const auto storedKeystrokes =
        store->stringValue(InputTrackingKeys::kKeystrokeLevel).value_or("");
    if (storedKeystrokes.empty()) {
      store->setString(InputTrackingKeys::kKeystrokeLevel,
                       rawValue(keystrokeTrackingLevelFromDefaults(*store)));
    }
    const auto storedCursor = store->stringValue(InputTrackingKeys::kCursorLevel).value_or("");
    if (storedCursor.empty()) {
      store->setString(InputTrackingKeys::kCursorLevel,
                       rawValue(cursorTrackingLevelFromDefaults(*store)));
    }
    // Switching on with both streams off would record nothing.
    if (keystrokeTrackingLevelFromDefaults(*store) == KeystrokeTrackingLevel::off &&
        cursorTrackingLevelFromDefaults(*store) == CursorTrackingLevel::off) {
      store->setString(InputTrackingKeys::kKeystrokeLevel,
                       rawValue(KeystrokeTrackingLevel::perKey));
      store->setString(InputTrackingKeys::kCursorLevel, rawValue(CursorTrackingLevel::heatmap));
    }
    if (c) c->start();
  } else if (c) {
    c->stop();
  }
  refresh();
  // Asked after the stop, so the answer counts what it wrote last.
  checkStoredData();
}

void InputTrackingSettingsModel::pickKeystrokeLevel(const QString& raw) {
  auto* store = preferences();
  const auto level = keystrokeTrackingLevelFromRaw(raw.toStdString());
  if (!store || !level) return;
  if (*level == KeystrokeTrackingLevel::fullContent &&
      keystrokeTrackingLevelFromDefaults(*store) != *level) {
    // Recording every character needs the user's explicit yes first.
    setFullContentPending(true);
    return;
  }
  store->setString(InputTrackingKeys::kKeystrokeLevel, rawValue(*level));
}

void InputTrackingSettingsModel::pickCursorLevel(const QString& raw) {
  auto* store = preferences();
  const auto level = cursorTrackingLevelFromRaw(raw.toStdString());
  if (store && level) store->setString(InputTrackingKeys::kCursorLevel, rawValue(*level));
}

void InputTrackingSettingsModel::confirmFullContent() {
  if (!m_fullContentPending) return;
  if (auto* store = preferences()) {
    store->setString(InputTrackingKeys::kKeystrokeLevel,
                     rawValue(KeystrokeTrackingLevel::fullContent));
  }
  setFullContentPending(false);
}

void InputTrackingSettingsModel::cancelFullContent() {
  setFullContentPending(false);
}

void InputTrackingSettingsModel::setFullContentPending(bool pending) {
  if (pending == m_fullContentPending) return;
  m_fullContentPending = pending;
  Q_EMIT fullContentConfirmationPendingChanged();
}

void InputTrackingSettingsModel::setRetentionDays(double days) {
  auto* store = preferences();
  if (!store || !std::isfinite(days)) return;
  store->setInt(InputTrackingKeys::kRawRetentionDays,
                std::clamp(static_cast<int>(std::trunc(days)), 1, 30));
}

void InputTrackingSettingsModel::pauseNow() {
  if (auto* c = control()) c->pause(kPauseSeconds);
  refresh();
}

void InputTrackingSettingsModel::resumeNow() {
  if (auto* c = control()) c->resume();
  refresh();
}

void InputTrackingSettingsModel::deleteAllData() {
  auto* c = control();
  if (!c || m_deleting) return;
  m_deleting = true;
  m_deletionError.clear();
  Q_EMIT deletionChanged();
  QPointer<InputTrackingSettingsModel> self(this);
  c->deleteAllData([self](const std::string& error) {
    if (!self) return;
    self->m_deleting = false;
    self->m_deletionError = error.empty() ? QString()
                                          : QStringLiteral("Could not delete the input data: ") +
                                                QString::fromStdString(error);
    Q_EMIT self->deletionChanged();
    self->checkStoredData();
  });
}

}  // namespace kelvra
